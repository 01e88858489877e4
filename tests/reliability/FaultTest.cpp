// Faults inside the library, through its exports linked in-process (the same
// Exports.cpp and back-end as ZEMTAR.so or ZEMTAR.DLL), so that the test can
// reach the dialog's handlers. On Windows the handlers run inside native
// window procedures.
//
// Every event handler of the frame dialog and the About box is wrapped so
// that it can be made to throw once, either before it runs or after it ran.
// Each handler is then made to throw in turn, in a fresh pair of forms, while
// a user played by a script sets it off: the error box must show the fault's
// message, the dialog must go on taking the user's input and end with the
// result of the user's last command, and no exception may leave an export.
// A handler that the table below does not know fails the test, so a handler
// added later must be given its case.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "about/About.h"
#include "dialog/MainDlg.h"
#include "support/Files.h"
#include "support/LoadedLibrary.h"
#include "support/TempDir.h"
#include "vcl/Exception.h"
#include "vcl/Forms.h"
#include "zemtar/Zemtar.h"

using namespace vcl;

namespace {

namespace fs = std::filesystem;

using zemtar_test::kLibraryName;

// Which wrapped handler throws next, and when; empty when none.
struct TFault {
    std::string Armed;
    bool AfterRunning = false;
    int Thrown = 0;
};
TFault fault;

void Wrap(TNotifyEvent& event, const std::string& name, std::vector<std::string>& names)
{
    if (auto* plain = event.target<void (*)(TObject*)>(); plain && *plain == &NoEvent)
        return;
    names.push_back(name);
    event = [original = event, name](TObject* sender) {
        const bool armed = fault.Armed == name;
        if (armed && !fault.AfterRunning) {
            fault.Armed.clear();
            ++fault.Thrown;
            throw Exception("Injected fault in " + name);
        }
        original(sender);
        if (armed && fault.AfterRunning) {
            fault.Armed.clear();
            ++fault.Thrown;
            throw Exception("Injected fault in " + name);
        }
    };
}

void WrapAll(TComponent& owner, const std::string& form, std::vector<std::string>& names)
{
    for (TComponent* c : owner.Components()) {
        const std::string name = form + "." + c->Name;
        if (auto* control = dynamic_cast<TControl*>(c))
            Wrap(control->OnClick, name + ".OnClick", names);
        if (auto* box = dynamic_cast<TComboBox*>(c))
            Wrap(box->OnChange, name + ".OnChange", names);
        if (auto* spin = dynamic_cast<TSpinButton*>(c)) {
            Wrap(spin->OnUpClick, name + ".OnUpClick", names);
            Wrap(spin->OnDownClick, name + ".OnDownClick", names);
        }
        WrapAll(*c, form, names);
    }
}

// Every handler of both forms, wrapped; their names.
std::vector<std::string> WrapHandlers()
{
    std::vector<std::string> names;
    for (TForm* form : std::initializer_list<TForm*>{ZemtarDlg, AboutBox}) {
        Wrap(form->OnActivate, form->Name + ".OnActivate", names);
        Wrap(form->OnClick, form->Name + ".OnClick", names);
        WrapAll(*form, form->Name, names);
    }
    return names;
}

void Collect(void* context, const char* line) { *static_cast<std::string*>(context) += std::string(line) + "\n"; }

class Faults : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application().SetExeName((dir_.Path() / kLibraryName).string());
        fault = TFault{};
    }
    void TearDown() override
    {
        WDAUTOREMOVE();
        zemtar_dispatch_messages();
        fault = TFault{};
    }

    // A fresh pair of forms with every handler wrapped, and a frame in it.
    std::vector<std::string> Open()
    {
        WDAUTOREMOVE();
        zemtar_dispatch_messages();
        EXPECT_NO_THROW(EXPECT_EQ(WDAUTOOPEN(0), 1));
        EXPECT_NE(ZemtarDlg, nullptr);
        EXPECT_NE(AboutBox, nullptr);
        if (!ZemtarDlg || !AboutBox)
            return {};
        std::vector<std::string> names = WrapHandlers();
        EXPECT_NO_THROW(ODZEMTARPARAMSIN(0, 0, 1, "1.5\"", 1, "2\"", "Left", 0, "0.13\"", "Top", 0, "0\"", 0, 0));
        return names;
    }

    // One showing; the script must play to its end without a failure.
    int Show(const std::string& script, std::int16_t keepEditor = 0)
    {
        transcript_.clear();
        EXPECT_EQ(zemtar_automation_start(script.c_str(), "fault", Collect, &transcript_), 0)
            << zemtar_automation_error();
        int result = -1;
        EXPECT_NO_THROW(result = ODZEMTARDLG(keepEditor));
        int finished = -1;
        EXPECT_NO_THROW(finished = zemtar_automation_finish());
        EXPECT_EQ(finished, 0) << zemtar_automation_error() << "\n" << transcript_;
        return result;
    }

    std::string transcript_;
    zemtar_test::TTempDir dir_;
};

struct TCase {
    const char* Handler;
    // Sets the handler off; the error box then shows and takes OK.
    const char* Trigger;
    // Whether the showing is over once the error box is gone, when the
    // handler throws before it ran and after it ran: a command button that
    // ends the showing by itself has done so already, one whose handler
    // would have ended it has not when the handler failed first.
    bool ClosedBefore = false;
    bool ClosedAfter = false;
    int ResultBefore = ZemtarResultApply;
    int ResultAfter = ZemtarResultApply;
    // How the user then ends the showing, when it is not over.
    const char* Then = "click ZemtarDlg.BtnApply";
    // What sets the handler off when it throws after running, if not Trigger.
    const char* TriggerAfter = nullptr;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Handler; }

// On the " ? " page the frame commands are disabled: the user leaves with Exit.
constexpr const char* kExit = "click ZemtarDlg.BtnExit";

const TCase kCases[] = {
    {"ZemtarDlg.OnActivate", ""},
    {"ZemtarDlg.TabSet1.OnClick", "tab TabSet1 1"},
    {"ZemtarDlg.BtnApply.OnClick", "click BtnApply", true, true},
    {"ZemtarDlg.BtnExit.OnClick", "click BtnExit", true, true, ZemtarResultExit, ZemtarResultExit},
    {"ZemtarDlg.BtnPrev.OnClick", "click BtnPrev", false, true, ZemtarResultApply, ZemtarResultPrevFrame},
    {"ZemtarDlg.BtnNext.OnClick", "click BtnNext", false, true, ZemtarResultApply, ZemtarResultNextFrame},
    {"ZemtarDlg.BtnRemove.OnClick", "click BtnRemove", false, true, ZemtarResultApply, ZemtarResultRemove,
     "click ZemtarDlg.BtnApply",
     "click BtnRemove\nexpect message \"Confirm\" \"Remove selected frame\"\nclick MessageDlg.Yes"},
    {"ZemtarDlg.TextWrapCB.OnClick", "click TextWrapCB"},
    {"ZemtarDlg.WidthDDB.OnChange", "pick WidthDDB 0"},
    {"ZemtarDlg.WidthBtn.OnClick", "click WidthBtn"},
    {"ZemtarDlg.WidthGapBtn.OnClick", "click WidthGapBtn"},
    {"ZemtarDlg.HeightDDB.OnChange", "tab TabSet1 1\npick HeightDDB 2"},
    {"ZemtarDlg.HeightBtn.OnClick", "tab TabSet1 1\nclick HeightBtn"},
    {"ZemtarDlg.HeightGapBtn.OnClick", "tab TabSet1 1\nclick HeightGapBtn"},
    {"ZemtarDlg.HorzRelDDB.OnChange", "tab TabSet1 2\npick HorzRelDDB 1"},
    {"ZemtarDlg.HorzPosDDB.OnChange", "tab TabSet1 2\npick HorzPosDDB 5"},
    {"ZemtarDlg.HorzPosLbl.OnClick", "tab TabSet1 2\npick HorzPosDDB 5\nclick HorzPosLbl"},
    {"ZemtarDlg.VertRelDDB.OnChange", "tab TabSet1 3\npick VertRelDDB 2"},
    {"ZemtarDlg.VertPosDDB.OnChange", "tab TabSet1 3\npick VertPosDDB 3"},
    {"ZemtarDlg.VertPosLbl.OnClick", "tab TabSet1 3\npick VertPosDDB 3\nclick VertPosLbl"},
    {"ZemtarDlg.VertMoveCB.OnClick", "tab TabSet1 3\nclick VertMoveCB"},
    {"ZemtarDlg.VertAnchorCB.OnClick", "tab TabSet1 3\nclick VertAnchorCB"},
    {"ZemtarDlg.NumSB1.OnUpClick", "click WidthBtn\nspin NumSB1 up"},
    {"ZemtarDlg.NumSB1.OnDownClick", "click WidthBtn\nspin NumSB1 down"},
    {"ZemtarDlg.NumSB2.OnUpClick", "click WidthBtn\nspin NumSB2 up"},
    {"ZemtarDlg.NumSB2.OnDownClick", "click WidthBtn\nspin NumSB2 down"},
    {"ZemtarDlg.NumSB3.OnUpClick", "click WidthBtn\nspin NumSB3 up"},
    {"ZemtarDlg.NumSB3.OnDownClick", "click WidthBtn\nspin NumSB3 down"},
    {"ZemtarDlg.NumSetBtn.OnClick", "click WidthBtn\nspin NumSB3 up\nclick NumSetBtn"},
    {"ZemtarDlg.HintsCB.OnClick", "tab TabSet1 4\nclick HintsCB", false, false, ZemtarResultExit, ZemtarResultExit,
     kExit},
    {"ZemtarDlg.HelpBtn.OnClick", "tab TabSet1 4\nclick HelpBtn", false, false, ZemtarResultExit, ZemtarResultExit,
     kExit},
    {"ZemtarDlg.AboutBtn.OnClick", "tab TabSet1 4\nclick AboutBtn", false, false, ZemtarResultExit, ZemtarResultExit,
     kExit},
    {"AboutBox.OKButton.OnClick", "tab TabSet1 4\nclick AboutBtn\nclick AboutBox.OKButton", false, false,
     ZemtarResultExit, ZemtarResultExit, kExit},
};

TEST_F(Faults, EveryHandlerHasACase)
{
    const std::vector<std::string> names = Open();
    std::set<std::string> known;
    for (const TCase& c : kCases)
        known.insert(c.Handler);
    for (const std::string& name : names)
        EXPECT_TRUE(known.contains(name)) << name << " has no case in kCases";
    EXPECT_EQ(known.size(), names.size()) << "a case names a handler that does not exist";
}

class FaultInHandler : public Faults, public ::testing::WithParamInterface<std::tuple<TCase, bool>> {};

TEST_P(FaultInHandler, IsShownAndTheDialogGoesOn)
{
    const auto& [c, after] = GetParam();
    const std::vector<std::string> names = Open();
    ASSERT_NE(std::find(names.begin(), names.end(), c.Handler), names.end()) << c.Handler << " was not wrapped";
    fault.Armed = c.Handler;
    fault.AfterRunning = after;

    const int expected = after ? c.ResultAfter : c.ResultBefore;
    std::string script = after && c.TriggerAfter ? c.TriggerAfter : c.Trigger;
    if (!script.empty())
        script += "\n";
    script += "expect active ErrorBox\nclick ErrorBox.OK\n";
    // The dialog takes input again at once, unless the fault came with a
    // command that had already ended the showing.
    if (!(after ? c.ClosedAfter : c.ClosedBefore))
        script += std::string("expect ZemtarDlg.visible true\n") + c.Then + "\n";
    script += std::string("expect message \"Error\" \"Injected fault in ") + c.Handler + ".\"\n";
    EXPECT_EQ(Show(script), expected) << transcript_;
    EXPECT_EQ(fault.Thrown, 1) << "the handler did not run";

    // The exports and the dialog carry on as before.
    char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE];
    std::memset(b, 'x', sizeof b);
    EXPECT_NO_THROW(
        ODZEMTARPARAMSOUT(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]));
    for (auto& buffer : b)
        EXPECT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr);
    EXPECT_NO_THROW(ODZEMTARPARAMSIN(0, 0, 1, "2\"", 1, "2\"", "Left", 0, "0\"", "Top", 0, "0\"", 0, 0));
    EXPECT_EQ(Show("tab TabSet1 0\nexpect message none\nexpect WidthLabel.caption \"= 2.00\"\nclick BtnNext"),
              ZemtarResultNextFrame);
}

INSTANTIATE_TEST_SUITE_P(Handlers, FaultInHandler, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).Handler;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name + (std::get<1>(info.param) ? "_After" : "_Before");
                         });

// The handlers that taking a frame in runs (the check boxes' clicks, when
// their state changes) raise inside ODZEMTARPARAMSIN: the export keeps the
// exception, and the next frame loads as usual.
TEST_F(Faults, AHandlerThatFailsWhileAFrameIsTakenInStaysInTheLibrary)
{
    for (const char* handler :
         {"ZemtarDlg.TextWrapCB.OnClick", "ZemtarDlg.VertMoveCB.OnClick", "ZemtarDlg.VertAnchorCB.OnClick"}) {
        for (bool after : {false, true}) {
            SCOPED_TRACE(std::string(handler) + (after ? " after running" : " before running"));
            Open();
            fault.Armed = handler;
            fault.AfterRunning = after;
            EXPECT_NO_THROW(ODZEMTARPARAMSIN(0, 1, 1, "1\"", 1, "1\"", "Left", 0, "0\"", "Top", 0, "0\"", 1, 1));
            EXPECT_EQ(fault.Thrown, 1);
            fault = TFault{};
            EXPECT_NO_THROW(ODZEMTARPARAMSIN(0, 0, 1, "3\"", 1, "1\"", "Left", 0, "0\"", "Top", 0, "0\"", 0, 0));
            EXPECT_EQ(Show("expect TextWrapCB.checked false\nexpect WidthLabel.caption \"= 3.00\"\nclick BtnApply"),
                      ZemtarResultApply);
        }
    }
}

// A form that fails to construct: WDAUTOOPEN returns, the reference is
// empty, and the host's next calls find no dialog; the next WDAUTOOPEN makes
// a good pair.
TEST_F(Faults, AFormThatFailsToConstructLeavesTheHostRunning)
{
    WDAUTOREMOVE();
    zemtar_dispatch_messages();
    zemtar_fail_next_form();
    std::uint8_t opened = 0;
    EXPECT_NO_THROW(opened = WDAUTOOPEN(0));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ZemtarDlg, nullptr);
    EXPECT_EQ(zemtar_form_state("ZemtarDlg"), 0);
    EXPECT_NO_THROW(ODZEMTARPARAMSIN(0, 0, 1, "1\"", 1, "1\"", "Left", 0, "0\"", "Top", 0, "0\"", 0, 0));
    EXPECT_EQ(ODZEMTARDLG(0), ZemtarResultNone);
    EXPECT_NO_THROW(WDAUTOREMOVE());
    zemtar_dispatch_messages();
    EXPECT_EQ(WDAUTOOPEN(0), 1);
    EXPECT_NE(ZemtarDlg, nullptr);
    EXPECT_NE(AboutBox, nullptr);
    EXPECT_NO_THROW(ODZEMTARPARAMSIN(0, 0, 1, "1\"", 1, "1\"", "Left", 0, "0\"", "Top", 0, "0\"", 0, 0));
    EXPECT_EQ(Show("click BtnApply"), ZemtarResultApply);
}

// A settings file on a full disk: Exit shows the one error box, the dialog
// still ends with Exit, and the file keeps every line it had.
TEST_F(Faults, AWriteToAFullDiskShowsOneErrorAndLosesNoLine)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs a small file system of its own (a tmpfs mounted on Linux)";
#else
    const fs::path disk = dir_.Path() / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    struct TUnmount {
        fs::path Dir;
        ~TUnmount() { umount2(Dir.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string before =
        "; kept\r\n[Other]\r\nx=1\r\n[Zemtar]\r\nTextMarks=1\r\nLeft=10\r\nTop=10\r\n\r\n[More]\r\ny=2\r\n";
    {
        zemtar_test::WriteBytes(disk / "ZEMTAR.INI", before);
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size()))
            ;
    }
    Application().SetExeName((disk / kLibraryName).string());
    Open();
    ASSERT_NE(ZemtarDlg, nullptr);
    EXPECT_EQ(Show("expect TextMarksCB.checked true\nclick BtnExit\nexpect active ErrorBox\n"
                   "expect message \"Error\" \"Unable to write to ${MODULEDIR}ZEMTAR.INI.\"\nclick ErrorBox.OK\n"
                   "expect message none"),
              ZemtarResultExit);
    EXPECT_EQ(zemtar_test::ReadBytes(disk / "ZEMTAR.INI"), before);
    for (const auto& entry : fs::directory_iterator(disk))
        EXPECT_TRUE(entry.path().filename() == "ZEMTAR.INI" || entry.path().filename() == "filler")
            << "stray file " << entry.path();
    WDAUTOREMOVE();
    zemtar_dispatch_messages();
#endif
}

} // namespace
