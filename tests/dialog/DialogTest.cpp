// The frame dialog right after creation, its keys and the About box, driven
// through automation on the headless back-end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "about/About.h"
#include "automation/Script.h"
#include "dialog/MainDlg.h"
#include "dialog/ParamExchange.h"
#include "frame/FrameParams.h"
#include "platform/HelpEngine.h"
#include "support/TempDir.h"
#include "vcl/AccessibleName.h"
#include "vcl/headless/HeadlessBackend.h"

using namespace vcl;

namespace {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        platform::ClearHelpRequests();
        // No help viewer may open in a test; the one that checks the call sets its own.
        platform::SetHelpViewerEnabled(false);
        Application().SetExeName((dir / "ZEMTAR.DLL").string());
        Application().CreateForm(ZemtarDlg);
        Application().CreateForm(AboutBox);
    }
    void TearDown() override
    {
        EventLoop().SetUserInputSource(nullptr);
        DestroyApplication();
    }

    TModalResult Modal(const std::string& text)
    {
        script = std::make_unique<automation::TScript>();
        script->SetModuleDir((dir / "").string());
        EXPECT_TRUE(script->Load(text, "test")) << script->Error();
        EventLoop().SetUserInputSource(script.get());
        return ZemtarDlg->ShowModal();
    }
    std::string Error() const { return script->Error(); }

    zemtar_test::TTempDir dirOfTest_;
    const std::filesystem::path dir = dirOfTest_.Path();
    std::unique_ptr<automation::TScript> script;
};

TEST_F(DialogTest, OpensOnTheWidthPageAtItsRunningSize)
{
    TZemtarDlg& d = *ZemtarDlg;
    EXPECT_EQ(d.TabSet1->TabIndex(), 0);
    EXPECT_EQ(d.TabSet1->Tabs(), (std::vector<std::string>{" Width ", " Height ", "  Horz  ", "  Vert  ", " ? "}));
    EXPECT_EQ(d.Notebook1->PageIndex(), 0);
    EXPECT_TRUE(d.Notebook1->Pages()[0]->Visible());
    EXPECT_FALSE(d.Notebook1->Pages()[4]->Visible());
    EXPECT_FALSE(d.NumBox->Visible());
    EXPECT_EQ(d.ActiveControl(), d.WidthBox);
    for (TControl* c :
         std::initializer_list<TControl*>{d.BtnApply, d.BtnPrev, d.BtnNext, d.BtnRemove, d.TextWrapCB, d.TextMarksCB})
        EXPECT_TRUE(c->Enabled()) << c->Name;
    EXPECT_EQ(d.Width(), 212);
    EXPECT_EQ(d.Height(), 148);
    EXPECT_EQ(d.WidthDDB->HelpContext, 301);
    EXPECT_EQ(d.WidthBtn->HelpContext, 301);
    EXPECT_EQ(d.WidthGapBtn->HelpContext, 301);
    // The tab strip follows the cut window; the page boxes stay in view.
    EXPECT_EQ(d.TabSet1->Top() + d.TabSet1->Height(), d.ClientHeight());
    EXPECT_GE(d.Notebook1->Height(), d.WidthBox->Top() + d.WidthBox->Height());
    EXPECT_FALSE(d.Visible());
    EXPECT_TRUE(d.HandleAllocated());
    EXPECT_EQ(Application().MainForm(), &d);
    EXPECT_FALSE(AboutBox->HandleAllocated());
    EXPECT_EQ(Application().HelpFile, (dir / "ZEMTAR.HLP").string());
}

TEST_F(DialogTest, EscShowsTheAboutBoxOnTheInfoPageAndExitsElsewhere)
{
    EXPECT_EQ(Modal("tab TabSet1 \" ? \"\n"
                    "expect focus HelpBox\n"
                    "expect BtnApply.enabled false\n"
                    "key Enter\n" // no enabled Default button on this page
                    "expect ZemtarDlg.visible true\n"
                    "key Esc\n"
                    "expect AboutBox.visible true\n"
                    "expect active AboutBox\n"
                    "expect ZemtarDlg.visible true\n"
                    "activate ZemtarDlg\n"
                    "expect AboutBox.visible false\n"
                    "tab TabSet1 \"  Horz  \"\n"
                    "key Esc\n"),
              2)
        << Error();
}

TEST_F(DialogTest, EnterPressesTheFocusedButtonOrElseApply)
{
    EXPECT_EQ(Modal("click TextWrapCB\n"
                    "expect focus TextWrapCB\n"
                    "key Enter\n"),
              1)
        << Error();
    EXPECT_EQ(Modal("click TextWrapCB\n"
                    "key Tab\n"
                    "key Shift+Tab\n"
                    "key Shift+Tab\n"
                    "key Shift+Tab\n"
                    "expect focus BtnNext\n"
                    "key Enter\n"),
              mrNextFrame)
        << Error();
}

TEST_F(DialogTest, F1AsksForTheHelpContextOfTheFocusedControlsGroup)
{
    EXPECT_EQ(Modal("key Tab\n"
                    "expect focus WidthDDB\n"
                    "key F1\n"
                    "expect help HELP_CONTEXT 301 \"${MODULEDIR}ZEMTAR.HLP\"\n"
                    "click BtnApply\n"),
              1)
        << Error();
    EXPECT_EQ(Modal("tab TabSet1 4\n"
                    "key Tab\n"
                    "expect focus HintsCB\n"
                    "key F1\n"
                    "expect help HELP_CONTEXT 104 \"${MODULEDIR}ZEMTAR.HLP\"\n"
                    "key Tab\n"
                    "expect focus HelpBtn\n"
                    "key F1\n"
                    "expect help HELP_CONTEXT 101 \"${MODULEDIR}ZEMTAR.HLP\"\n"
                    "key Tab\n"
                    "expect focus AboutBtn\n"
                    "key F1\n"
                    "expect help HELP_CONTEXT 104 \"${MODULEDIR}ZEMTAR.HLP\"\n"
                    "tab TabSet1 0\n"
                    "click TextWrapCB\n"
                    "click TextWrapCB\n"
                    "key Shift+Tab\n"
                    "key Shift+Tab\n"
                    "key Shift+Tab\n"
                    "key Shift+Tab\n"
                    "key Shift+Tab\n"
                    "expect focus BtnApply\n"
                    "key F1\n"
                    "expect help none\n"
                    "key Enter\n"),
              1)
        << Error();
}

TEST_F(DialogTest, AboutBoxIsCentredAtItsFirstShowingAndKeepsItsPlace)
{
    EXPECT_EQ(Modal("tab TabSet1 4\n"
                    "click AboutBtn\n"
                    "expect AboutBox.visible true\n"
                    "expect AboutBox.bounds 218 169 204 141\n"
                    "expect focus OKButton\n"
                    "key Enter\n"
                    "expect AboutBox.visible false\n"
                    "expect active ZemtarDlg\n"
                    "click AboutBtn\n"
                    "move AboutBox 10 20\n"
                    "click AboutBox.OKButton\n"
                    "expect AboutBox.visible false\n"
                    "click AboutBtn\n"
                    "expect AboutBox.bounds 10 20 204 141\n"
                    "click HintsCB\n" // a click into the dialog hides it
                    "expect AboutBox.visible false\n"
                    "expect HintsCB.checked false\n"
                    "key Esc\n"
                    "expect AboutBox.visible true\n"
                    "activate ZemtarDlg\n"
                    "tab TabSet1 0\n"
                    "key Esc\n"),
              2)
        << Error();
    // The About box's own Exit writes nothing; only the dialog's does.
    EXPECT_TRUE(std::filesystem::exists(dir / "ZEMTAR.INI"));
}

// The About box comes up over the dialog, wherever the dialog stands, and
// stays inside the screen.
TEST_F(DialogTest, AboutBoxFirstShowsCentredOverTheDialog)
{
    const struct {
        const char* Move;
        const char* Bounds;
    } cases[] = {
        {"move ZemtarDlg 20 30\n", "expect AboutBox.bounds 24 33 204 141\n"},
        {"move ZemtarDlg 420 300\n", "expect AboutBox.bounds 424 303 204 141\n"},
        {"move ZemtarDlg 0 0\nmove ZemtarDlg -100 -60\n", "expect AboutBox.bounds 0 0 204 141\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Move);
        TearDown();
        SetUp();
        EXPECT_EQ(Modal(std::string(c.Move) + "tab TabSet1 4\nclick AboutBtn\n" + c.Bounds +
                        "key Enter\ntab TabSet1 0\nkey Esc\n"),
                  2)
            << Error();
    }
}

// A hint goes as its control's work begins, and does not come back while
// that work shows in front of the dialog: a question over it, the About box.
TEST_F(DialogTest, HintsGoWhenTheirControlsWorkStarts)
{
    EXPECT_EQ(Modal("rest WidthBtn\n"
                    "expect hint \"Set width of frame\"\n"
                    "click WidthBtn\n"
                    "expect hint \"\"\n"
                    "rest NumSB1\n"
                    "expect hint \"+-1.0\"\n"
                    "click NumSetBtn\n"
                    "rest BtnRemove\n"
                    "expect hint \"Remove the selected frame\"\n"
                    "click BtnRemove\n"
                    "expect hint \"\"\n"
                    "rest BtnRemove\n"
                    "expect hint \"\"\n"
                    "click MessageDlg.No\n"
                    "rest BtnRemove\n"
                    "expect hint \"Remove the selected frame\"\n"
                    "tab TabSet1 4\n"
                    "rest AboutBtn\n"
                    "expect hint \"Access About Dialog Box\"\n"
                    "click AboutBtn\n"
                    "expect hint \"\"\n"
                    "rest AboutBtn\n"
                    "expect hint \"\"\n"
                    "key Enter\n"
                    "rest AboutBtn\n"
                    "expect hint \"Access About Dialog Box\"\n"
                    "tab TabSet1 0\n"
                    "key Esc\n"),
              2)
        << Error();
}

std::vector<platform::THelpRequest> viewerCalls;

bool RecordViewerCall(std::uintptr_t window, const char* file, unsigned command, std::uint32_t data)
{
    viewerCalls.push_back({window, file, command, data});
    return false; // a viewer that could not open the file: nothing is reported
}

#if !defined(_WIN32)
// A build without its help folder on a desktop: Help and F1 say which file
// is missing, in the layer's message box, and the dialog goes on.
TEST_F(DialogTest, HelpThatCannotOpenNamesTheMissingFileAndTheDialogStays)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    setenv("DISPLAY", ":99", 1);
    platform::SetHelpViewerEnabled(true);
    const std::string missing = "\"Cannot find the help file " + (dir / "help" / "pages.txt").string() + ".\"";
    const TModalResult result = Modal("tab TabSet1 4\n"
                                      "click HelpBtn\n"
                                      "expect active MessageDlg\n"
                                      "expect message \"Error\" " +
                                      missing +
                                      "\n"
                                      "key Enter\n"
                                      "expect active ZemtarDlg\n"
                                      "tab TabSet1 0\n"
                                      "key Tab\n"
                                      "key F1\n"
                                      "expect message \"Error\" " +
                                      missing +
                                      "\n"
                                      "key Enter\n"
                                      "expect message none\n"
                                      "expect ZemtarDlg.visible true\n"
                                      "click BtnExit\n");
    platform::SetHelpViewerEnabled(false);
    display ? setenv("DISPLAY", saved.c_str(), 1) : unsetenv("DISPLAY");
    EXPECT_EQ(result, 2) << Error();
}
#endif

TEST_F(DialogTest, HelpRequestsReachThePlatformsViewerOnBehalfOfTheDialog)
{
    viewerCalls.clear();
    platform::SetHelpViewerEnabled(true);
    platform::SetHelpViewerCall(RecordViewerCall);
    const std::string file = (dir / "ZEMTAR.HLP").string();
    EXPECT_EQ(Modal("key Tab\n"
                    "key F1\n"
                    "tab TabSet1 4\n"
                    "click HelpBtn\n"
                    "expect message none\n"
                    "key Esc\n"
                    "activate ZemtarDlg\n"
                    "tab TabSet1 0\n"
                    "key Esc\n"),
              2)
        << Error();
    platform::SetHelpViewerCall(nullptr);
    platform::SetHelpViewerEnabled(false);
    const std::uintptr_t window = ZemtarDlg->Handle();
    EXPECT_EQ(viewerCalls,
              (std::vector<platform::THelpRequest>{{window, file, platform::HelpCommandContext, 301},
                                                   {window, file, platform::HelpCommandContents, 0}}));
}

// Values typed into the number editor, for each unit's decimals and bounds:
// what NumText shows while typing, what the confirm shows and what reaches
// the target text.
TEST_F(DialogTest, TypedValuesComeOntoTheUnitsGridAndInsideTheBounds)
{
    struct Case {
        std::int16_t unit; // 7: none set
        const char* open;
        const char* keys;
        const char* typed; // NumText before the confirm
        const char* shown; // the target's label or list item after it
        TMeasureText TFrameParams::*target;
        const char* text;
    } cases[] = {
        // Points have one decimal: more are rounded.
        {2, "click WidthBtn", "7 2 . 2 6", "72.26", "WidthLabel.caption \"= 72.3\"", &TFrameParams::WidthText, "72.3"},
        // A measurement text's length is the most that can be typed; above
        // the upper bound the bound is written.
        {2, "click WidthBtn", "1 5 8 4 . 0 9 9", "1584.09", "WidthLabel.caption \"= 1584.0\"", &TFrameParams::WidthText,
         "1584.0"},
        {3, "click WidthBtn", "1 3 2 . 5", "132.5", "WidthLabel.caption \"= 132.00\"", &TFrameParams::WidthText,
         "132.00"},
        // A size goes no lower than the unit's smallest, a gap no lower than 0,
        // and neither takes a minus.
        {0, "click WidthBtn", "0", "0", "WidthLabel.caption \"= 0.01\"", &TFrameParams::WidthText, "0.01"},
        {0, "click WidthGapBtn", "- 3 -", "3", "WidthGapLabel.caption \"= 3.00\"", &TFrameParams::HorzGapText, "3.00"},
        {1, "click WidthGapBtn", "1 . 2 . 3", "1.23", "WidthGapLabel.caption \"= 1.23\"", &TFrameParams::HorzGapText,
         "1.23"},
        // With no unit set every value is 0.
        {7, "click WidthBtn", "5", "5", "WidthLabel.caption \"= 0\"", &TFrameParams::WidthText, "0"},
        // Typed and taken back: the value shown before typing is confirmed.
        {1, "click WidthBtn", "4 Backspace Backspace", " 3.81", "WidthLabel.caption \"= 3.81\"",
         &TFrameParams::WidthText, "3.81"},
        // From the margin a position may be negative; minus zero is zero, and a
        // text without a digit confirms the value shown before.
        {1, "tab TabSet1 2\npick HorzPosDDB 5", "- 1 2 . 3 4", "-12.34", "HorzPosDDB.text \"-12.34\"",
         &TFrameParams::HorzPosText, "-12.34"},
        {1, "tab TabSet1 2\npick HorzPosDDB 5", "- 0", "-0", "HorzPosDDB.text \"0.00\"", &TFrameParams::HorzPosText,
         "0.00"},
        {1, "tab TabSet1 2\npick HorzPosDDB 5", "- .", "-.", "HorzPosDDB.text \"0.00\"", &TFrameParams::HorzPosText,
         "0.00"},
    };
    for (const Case& c : cases) {
        FrameParams = TFrameParams{};
        FrameParamsIn(c.unit, 0, 1, "3.81", 1, "1", "Left", 0, "0", "Top", 0, "0", 0, 0);
        std::string script = "tab TabSet1 0\n" + std::string(c.open) + "\n";
        std::istringstream keys(c.keys);
        for (std::string key; keys >> key;)
            script += "key " + key + "\n";
        script += "expect NumText.caption \"" + std::string(c.typed) + "\"\n";
        script += "click NumSetBtn\nexpect " + std::string(c.shown) + "\nclick BtnPrev\n";
        EXPECT_EQ(Modal(script), mrPrevFrame) << c.keys << ": " << Error();
        EXPECT_EQ((FrameParams.*c.target).Str(), c.text) << c.keys;
    }
}

// Each opener edits its own text between its own bounds and confirms into
// its own label or list item, leaving every other text as the host gave it.
TEST_F(DialogTest, EachEditTargetHasItsCaptionBoundsTextAndPlace)
{
    struct Case {
        std::int16_t horzRel;
        const char* open;
        const char* caption;
        const char* lowest; // NumText after steps far below every bound
        const char* shown;
        TMeasureText TFrameParams::*target;
    } cases[] = {
        {0, "tab TabSet1 0\nclick WidthBtn", " Exact Width ", "0.01", "WidthLabel.caption \"= 0.01\"",
         &TFrameParams::WidthText},
        {0, "tab TabSet1 0\nclick WidthGapBtn", " Horz Gap ", "0.00", "WidthGapLabel.caption \"= 0.00\"",
         &TFrameParams::HorzGapText},
        {0, "tab TabSet1 1\nclick HeightBtn", " Minimum Height ", "0.01", "HeightLabel.caption \"= 0.01\"",
         &TFrameParams::HeightText},
        {0, "tab TabSet1 1\nclick HeightGapBtn", " Vert Gap ", "0.00", "HeightGapLabel.caption \"= 0.00\"",
         &TFrameParams::VertGapText},
        {0, "tab TabSet1 2\npick HorzPosDDB 5", " Horz / Margin ", "-5.00", "HorzPosDDB.text \"-5.00\"",
         &TFrameParams::HorzPosText},
        {1, "tab TabSet1 2\npick HorzPosDDB 5", " Horz / Page ", "0.00", "HorzPosDDB.text \"0.00\"",
         &TFrameParams::HorzPosText},
        {0, "tab TabSet1 3\npick VertPosDDB 3", " Vert / Margin ", "-5.00", "VertPosDDB.text \"-5.00\"",
         &TFrameParams::VertPosText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        FrameParams = TFrameParams{};
        FrameParamsIn(0, 0, 1, "3.81", 1, "1", "Left", c.horzRel, "0", "Top", 0, "0", 0, 0);
        std::string script = std::string(c.open) + "\nexpect NumBox.caption \"" + c.caption + "\"\n";
        for (int i = 0; i < 5; ++i)
            script += "spin NumSB1 down\n";
        script += "expect NumText.caption \"" + std::string(c.lowest) + "\"\n";
        script += "click NumSetBtn\nexpect " + std::string(c.shown) + "\nclick BtnPrev\n";
        TFrameParams expected = FrameParams;
        expected.*c.target = TMeasureText(c.lowest);
        EXPECT_EQ(Modal(script), mrPrevFrame) << Error();
        EXPECT_TRUE(FrameParams == expected) << (FrameParams.*c.target).Str();
    }
}

// The host removes and opens the add-in again while an edit stays open: what
// was typed belongs to the old window and is a finished number in the new
// one, whose number field keeps its own text until the editor opens there.
TEST_F(DialogTest, AWindowMadeWhileAnEditStaysOpenKeepsItsOwnNumberText)
{
    FrameParams = TFrameParams{};
    FrameParamsIn(1, 0, 1, "3.81", 1, "1", "Left", 0, "0", "Top", 0, "0", 0, 0);
    const std::string designText = ZemtarDlg->NumText->Caption();
    EXPECT_EQ(Modal("tab TabSet1 0\nclick WidthBtn\nkey 5\nexpect NumText.caption \"5\"\nclick BtnPrev\n"), mrPrevFrame)
        << Error();
    Application().DestroyComponent(ZemtarDlg);
    Application().CreateForm(ZemtarDlg);
    FrameParamsIn(1, 0, 1, "3.81", 1, "1", "Left", 0, "0", "Top", 0, "0", 0, 0);
    // Leaving the page ends the edit the old window left open.
    EXPECT_EQ(Modal("expect NumBox.visible false\ntab TabSet1 1\nexpect NumText.caption \"" + designText +
                    "\"\ntab TabSet1 0\nexpect WidthLabel.caption \"= 3.81\"\n"
                    "click WidthBtn\nexpect NumText.caption \" 3.81\"\nkey 7\nexpect NumText.caption \"7\"\n"
                    "click NumSetBtn\nexpect WidthLabel.caption \"= 7.00\"\nclick BtnPrev\n"),
              mrPrevFrame)
        << Error();
    EXPECT_EQ(FrameParams.WidthText.Str(), "7.00");
}

// What a screen reader hears of the editor, in each unit: the spin halves
// name the step that the unit's decimals give them, the spin buttons the
// value being edited and its number; the page under the editor is not
// there, and the button Enter presses is the one default.
TEST_F(DialogTest, AScreenReaderHearsTheStepsOfTheUnitInForce)
{
    struct Case {
        int unit;
        const char* steps[3];
        const char* value;
    };
    const Case cases[] = {
        {0, {"1.00", "0.10", "0.01"}, "3.81"},
        {2, {"10.0", "1.0", "0.1"}, "3.8"},
    };
    for (const Case& c : cases) {
        FrameParams = TFrameParams{};
        FrameParamsIn(static_cast<std::int16_t>(c.unit), 0, 1, "3.81", 1, "1", "Left", 0, "0", "Top", 0, "0", 0, 0);
        TZemtarDlg& d = *ZemtarDlg;
        TSpinButton* spins[3] = {d.NumSB1, d.NumSB2, d.NumSB3};
        EXPECT_EQ(Modal("tab TabSet1 0\nclick WidthBtn\nclick BtnPrev\n"), mrPrevFrame) << Error();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(c.unit);
            EXPECT_EQ(SpinHalfName(*spins[i], true), std::string("Up ") + c.steps[i]);
            EXPECT_EQ(SpinHalfName(*spins[i], false), std::string("Down ") + c.steps[i]);
            const TAccessibleFacts facts = AccessibleFacts(*spins[i]);
            EXPECT_EQ(facts.Name, "Exact Width");
            EXPECT_EQ(facts.Value, c.value);
            EXPECT_EQ(facts.Description, spins[i]->Hint());
        }
        // As it shows (the editor stays open between showings).
        d.Show();
        EXPECT_TRUE(AccessibleFacts(*d.WidthBtn).Hidden);
        EXPECT_TRUE(AccessibleFacts(*d.WidthLabel).Hidden);
        EXPECT_FALSE(AccessibleFacts(*d.NumSetBtn).Default);
        EXPECT_TRUE(AccessibleFacts(*d.BtnApply).Default);
        EXPECT_EQ(AccessibleFacts(*d.NumText).LabelFor, d.NumBox);
        d.Hide();
        // The editor confirmed: the page is back, its opener has the value.
        EXPECT_EQ(Modal("click NumSetBtn\nclick BtnPrev\n"), mrPrevFrame) << Error();
        d.Show();
        const TAccessibleFacts opener = AccessibleFacts(*d.WidthBtn);
        d.Hide();
        EXPECT_FALSE(opener.Hidden);
        EXPECT_EQ(opener.Value, std::string("= ") + c.value);
        EXPECT_EQ(opener.LabelledBy, d.WidthLabel);
    }
}

TEST_F(DialogTest, ShowingTheDialogHidesAnAboutBoxLeftOpen)
{
    AboutBox->Show();
    EXPECT_EQ(Modal("expect AboutBox.visible false\nclick BtnPrev\n"), mrPrevFrame) << Error();
}

} // namespace
