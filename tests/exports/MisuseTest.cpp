// Calls outside the host's contract: from a thread other than the library's
// own, and from under a running showing (the automation callback stands for
// any callback of the host's that the library's message loop reaches). None
// may crash; each is refused or put off as docs/host-interface.md says.
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"

namespace {

using namespace exports_test;

// Value-initialised, so each of the ZEMTAR_OUT_BUFFERS texts is empty and one comparison covers
// the whole set.
const TTexts kNoTexts{};

TEST(MisuseFromAnotherThread, IsRefusedAndTheLibrarysThreadCarriesOn)
{
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    // Wrap on and 1.5 inches differ from the wrap off and 3 inches that the other thread passes,
    // so a frame taken from there would change the texts held in before.
    lib.In("1.5\"", 1);
    const TTexts before = lib.Out();

    // Filled on the other thread and checked on this one. The expected Opened, Finished and State
    // differ from their -1 defaults; for Started, where -1 is the refusal itself, the error text
    // shows that the call was made.
    struct {
        int Opened = -1, Shown = -1, Started = -1, Finished = -1, State = -1;
        TTexts Out;
        std::string Error;
    } seen;
    std::thread other([&] {
        seen.Opened = lib.AutoOpen(0);
        lib.In("3\"", 0);
        seen.Out = lib.Out();
        seen.Shown = lib.Dlg(0);
        seen.Started = lib.ScriptStart("click BtnApply", "other", nullptr, nullptr);
        // Read straight after the refused start, before ScriptFinish is called.
        seen.Error = lib.ScriptError();
        seen.Finished = lib.ScriptFinish();
        seen.State = lib.FormState("ZemtarDlg");
        // These last three calls have no result to keep. Their refusal shows only in the checks on
        // this thread: the dialog is still open, holds the same frame and can be shown again.
        lib.Dispatch();
        lib.AutoRemove();
        lib.Wep(0);
    });
    // The join comes before any read of seen and before the next call on lib, so the two threads
    // never use either at once.
    other.join();
    // The accepted AutoOpen above also gave 1, so the value does not tell a refusal; the state
    // checks below do.
    EXPECT_EQ(seen.Opened, 1);
    EXPECT_EQ(seen.Out, kNoTexts) << "each buffer holds an empty text";
    EXPECT_EQ(seen.Shown, ZemtarResultNone);
    EXPECT_EQ(seen.Started, -1);
    EXPECT_EQ(seen.Error, "the library was called from a thread other than its own");
    EXPECT_EQ(seen.Finished, 1);
    // 0 is the answer given to a foreign thread: the same question from this thread still yields
    // kOpenDialog.
    EXPECT_EQ(seen.State, 0);

    // Nothing the other thread asked for happened.
    EXPECT_EQ(lib.FormState("ZemtarDlg"), kOpenDialog);
    EXPECT_EQ(lib.Out(), before);
    // Both expectations come from the first In: the frame of the other thread would give an
    // unticked box and another width.
    EXPECT_EQ(lib.Show("expect TextWrapCB.checked true\nexpect WidthLabel.caption \"= 1.50\"\nclick BtnApply"),
              ZemtarResultApply);
    EXPECT_EQ(lib.Error, "");
}

// A host may run the whole session on a thread of its own: the library then
// belongs to that thread, and the unloading thread still ends it cleanly.
TEST(MisuseFromAnotherThread, AHostMayRunTheLibraryOnAThreadOfItsOwn)
{
    // Loading here does not tie the library to this thread; the calls made by the worker do.
    TExportsLibrary lib;
    int result = -1, mainThreadState = -1;
    std::thread worker([&] {
        lib.AutoOpen(0);
        lib.In();
        result = lib.Show("click BtnApply");
    });
    worker.join();
    // Asked only after the join. The worker removed nothing, so 0 means a foreign thread asked,
    // not that the dialog is gone.
    mainThreadState = lib.FormState("ZemtarDlg");
    EXPECT_EQ(result, ZemtarResultApply) << lib.Error;
    EXPECT_EQ(mainThreadState, 0) << "the library belongs to the worker";
}

// What a call from under the showing did, for the case's checks.
struct TSeen {
    // For the refused script -1 is also the expected answer, so the count of calls in the test
    // body is what proves that the call took place.
    int Nested = -1; // the nested call's result, where it has one
    TTexts Out;
};

// One row of the table: Script runs a showing, Call is made from inside it when At is echoed, and
// Result and Check judge the showing and the library's state afterwards.
struct TReentry {
    const char* What;
    // The showing's script, and the line whose echo makes the call.
    const char* Script;
    // The whole line as written in Script, without the echo's prefix. A line that occurs twice in
    // Script would fail the count of calls.
    const char* At;
    // A plain function pointer, so the lambdas in the table cannot capture; what they learn goes
    // through TSeen.
    void (*Call)(TExportsLibrary&, TSeen&);
    // What the outer showing returns, not the nested call.
    int Result;
    // Checks afterwards, with the showing over.
    void (*Check)(TExportsLibrary&, const TSeen&);
};

// The tick comes before the nested call, so a lost dialog would show as a lost tick. The print
// comes after it and reveals a frame loaded meanwhile, and the final click shows that the dialog
// still takes commands.
constexpr const char* kShowing = "click TextWrapCB\n"
                                 "expect ZemtarDlg.visible true\n"
                                 "print WidthLabel.caption\n"
                                 "click BtnApply";
constexpr const char* kInShowing = "expect ZemtarDlg.visible true";

void ExpectReleased(TExportsLibrary& lib, const TSeen&)
{
    // Released once the showing was over: the forms go at the next dispatch.
    EXPECT_EQ(lib.FormState("ZemtarDlg"), kExists | kWindow | kMainForm);
    // Must precede the dispatch: the form still exists here, yet a released dialog is not shown
    // again.
    EXPECT_EQ(lib.Dlg(0), ZemtarResultNone);
    lib.Dispatch();
    EXPECT_EQ(lib.FormState("ZemtarDlg"), 0);
    EXPECT_EQ(lib.FormState("AboutBox"), 0);
}

void ExpectExited(TExportsLibrary& lib, const TSeen&)
{
    // Unlike after a release, the forms are gone without a dispatch from the host.
    EXPECT_EQ(lib.FormState("ZemtarDlg"), 0);
    EXPECT_EQ(lib.Dlg(0), ZemtarResultNone);
    EXPECT_EQ(lib.Start("click BtnApply"), -1);
    EXPECT_STREQ(lib.ScriptError(), "the library has exited");
}

// The same dialog goes on, with what the showing left in it.
void ExpectSameDialog(TExportsLibrary& lib, const TSeen&)
{
    // kVisible is absent because the showing has ended; kReferenced tells an open dialog from a
    // released one.
    EXPECT_EQ(lib.FormState("ZemtarDlg"), kOpenDialog);
    EXPECT_EQ(lib.Show("expect TextWrapCB.checked true\nclick BtnApply"), ZemtarResultApply) << lib.Error;
}

// The calls fall at four moments: during the showing, under its confirmation box, after the dialog
// has closed while the script goes on, and before it opens. In the last case WEP leaves nothing to
// show, hence ZemtarResultNone; once Apply has closed the dialog, its result stands.
const TReentry kReentries[] = {
    {"WDAUTOREMOVE is put off to the showing's end", kShowing, kInShowing,
     [](TExportsLibrary& lib, TSeen&) { lib.AutoRemove(); }, ZemtarResultApply, ExpectReleased},
    {"WDAUTOREMOVE from the confirmation is put off to the showing's end",
     "click BtnRemove\nexpect active MessageDlg\nclick MessageDlg.Yes", "expect active MessageDlg",
     [](TExportsLibrary& lib, TSeen&) { lib.AutoRemove(); }, ZemtarResultRemove, ExpectReleased},
    {"WEP is put off to the showing's end", kShowing, kInShowing, [](TExportsLibrary& lib, TSeen&) { lib.Wep(0); },
     ZemtarResultApply, ExpectExited},
    {"WEP while the script's rest plays is put off to its end", "click BtnApply\nexpect ZemtarDlg.visible false",
     "expect ZemtarDlg.visible false", [](TExportsLibrary& lib, TSeen&) { lib.Wep(0); }, ZemtarResultApply,
     ExpectExited},
    {"WEP while the script's set-up plays is put off to its end", "screen 800 600\nclick BtnApply", "screen 800 600",
     [](TExportsLibrary& lib, TSeen&) { lib.Wep(0); }, ZemtarResultNone, ExpectExited},
    {"WDAUTOOPEN is refused", kShowing, kInShowing,
     [](TExportsLibrary& lib, TSeen& seen) { seen.Nested = lib.AutoOpen(0); }, ZemtarResultApply,
     [](TExportsLibrary& lib, const TSeen& seen) {
         EXPECT_EQ(seen.Nested, 1);
         ExpectSameDialog(lib, seen);
     }},
    {"ODZEMTARDLG is refused", kShowing, kInShowing,
     [](TExportsLibrary& lib, TSeen& seen) { seen.Nested = lib.Dlg(1); }, ZemtarResultApply,
     [](TExportsLibrary& lib, const TSeen& seen) {
         EXPECT_EQ(seen.Nested, ZemtarResultNone);
         ExpectSameDialog(lib, seen);
     }},
    {"a new script is refused", kShowing, kInShowing,
     [](TExportsLibrary& lib, TSeen& seen) {
         // Had this script replaced the first, its BtnExit would have ended the showing with
         // ZemtarResultExit instead of ZemtarResultApply.
         seen.Nested = lib.ScriptStart("click BtnExit", "nested", nullptr, nullptr);
     },
     ZemtarResultApply,
     [](TExportsLibrary& lib, const TSeen& seen) {
         EXPECT_EQ(seen.Nested, -1);
         EXPECT_NE(lib.Transcript.find("> click BtnApply"), std::string::npos) << "the first script played on";
         ExpectSameDialog(lib, seen);
     }},
    {"finishing the script is refused", kShowing, kInShowing,
     [](TExportsLibrary& lib, TSeen& seen) { seen.Nested = lib.ScriptFinish(); }, ZemtarResultApply,
     [](TExportsLibrary& lib, const TSeen& seen) {
         EXPECT_EQ(seen.Nested, 1);
         ExpectSameDialog(lib, seen);
     }},
    {"a dispatch of messages does nothing", kShowing, kInShowing, [](TExportsLibrary& lib, TSeen&) { lib.Dispatch(); },
     ZemtarResultApply, ExpectSameDialog},
    {"ODZEMTARPARAMSIN loads the showing dialog", kShowing, kInShowing,
     [](TExportsLibrary& lib, TSeen&) { lib.In("2\"", 1); }, ZemtarResultApply,
     [](TExportsLibrary& lib, const TSeen& seen) {
         // The print line plays after the nested call, so it shows the new 2 inches and not the
         // 1.5 loaded before the showing.
         EXPECT_NE(lib.Transcript.find("= WidthLabel.caption \"= 2.00\""), std::string::npos) << lib.Transcript;
         ExpectSameDialog(lib, seen);
     }},
    {"ODZEMTARPARAMSOUT hands back what the dialog holds", kShowing, kInShowing,
     [](TExportsLibrary& lib, TSeen& seen) { seen.Out = lib.Out(); }, ZemtarResultApply,
     [](TExportsLibrary& lib, const TSeen& seen) {
         // Taken before BtnApply is clicked, so the tick is handed back although nothing has been
         // applied yet.
         EXPECT_EQ(seen.Out[0], "1") << "the user ticked Wrap";
         EXPECT_EQ(seen.Out[2], "1.50");
         ExpectSameDialog(lib, seen);
     }},
};

class MisuseFromUnderAShowing : public ::testing::TestWithParam<TReentry> {};

TEST_P(MisuseFromUnderAShowing, DoesNotCrash)
{
    const TReentry& c = GetParam();
    TExportsLibrary lib;
    ASSERT_EQ(lib.AutoOpen(0), 1);
    lib.In();
    TSeen seen;
    int calls = 0;
    // Captures locals by reference and is replaced after the showing, because the scripts run by
    // Check echo lines too and must not repeat the call.
    lib.OnLine = [&](const std::string& line) {
        // The counter moves only on a matching line, and only the first match makes the call.
        if (line == std::string("    > ") + c.At && calls++ == 0)
            c.Call(lib, seen);
    };
    EXPECT_EQ(lib.Show(c.Script), c.Result) << lib.Transcript;
    lib.OnLine = [](const std::string&) {};
    EXPECT_EQ(calls, 1) << "the call was never made:\n" << lib.Transcript;
    // Read before Check, which may run further scripts with reports of their own.
    EXPECT_EQ(lib.Error, "") << lib.Transcript;
    c.Check(lib, seen);
}

INSTANTIATE_TEST_SUITE_P(Calls, MisuseFromUnderAShowing, ::testing::ValuesIn(kReentries), [](const auto& info) {
    std::string name = info.param.What;
    // GoogleTest takes only letters, digits and underscores here, so "WDAUTOOPEN is refused"
    // becomes "WDAUTOOPEN_is_refused". Texts in What must stay distinct after this replacement.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

} // namespace
