// What a showing of the dialog returns and keeps for the next one.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"

namespace {

using namespace exports_test;

TEST_F(Exports, ReturnsTheResultOfTheCommandThatEndedTheDialog)
{
    OpenForms();
    struct Case {
        const char* script;
        int result;
    };
    // Answering No returns to the dialog, so that script needs a further command to end the
    // showing.
    const Case cases[] = {
        {"click BtnApply", ZemtarResultApply},
        {"click BtnExit", ZemtarResultExit},
        {"key Esc", ZemtarResultExit},
        {"click BtnRemove\nclick MessageDlg.Yes", ZemtarResultRemove},
        {"click BtnRemove\nclick MessageDlg.No\nclick BtnApply", ZemtarResultApply},
        {"click BtnPrev", ZemtarResultPrevFrame},
        {"click BtnNext", ZemtarResultNextFrame},
    };
    // The showings share one library, so each case takes a default frame in first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        lib.In(Frame{});
        EXPECT_EQ(lib.Show(c.script), c.result);
    }
}

// The editor left open at the last close: a non-zero flag shows it again with
// its target and value; a flag whose low byte is 0 ends the unconfirmed edit,
// so a later Apply writes nothing.
TEST(ExportsKeepEditor, ShowsTheOpenEditorAgainOnlyWhenAsked)
{
    struct Case {
        int16_t keep;
        const char* script;
        const char* width;
    };
    const Case cases[] = {
        {1, R"(expect NumBox.visible true
expect NumBox.caption " Exact Width "
expect NumText.caption "3.82"
spin NumSB3 up
expect NumText.caption "3.83"
click NumSetBtn
expect WidthLabel.caption "= 3.83"
click BtnApply)",
         "3.83"},
        {0, R"(expect NumBox.visible false
expect WidthLabel.caption "= 2.00"
click BtnApply)",
         "2.00"},
        {256, "expect NumBox.visible false\nclick BtnApply", "2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.keep));
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(Frame{.widthRule = 1, .width = "3.81"});
        ASSERT_EQ(lib.Show("click WidthBtn\nspin NumSB3 up\nexpect NumText.caption \"3.82\"\nclick BtnNext"),
                  ZemtarResultNextFrame);
        lib.In(Frame{.widthRule = 1, .width = "2"});
        EXPECT_EQ(lib.Show(c.script, c.keep), ZemtarResultApply);
        EXPECT_EQ(lib.Out()[2], c.width);
    }
}

#if !defined(_WIN32)
// A finished script plays no more: a showing without one is a person's, and
// does not end as the script's. Headless, no person ever comes, and the
// showing ends with 0; the script's error stays as it was. (On a desktop the
// person's showing waits for the person: the GTK host tests show it.)
TEST_F(Exports, AShowingAfterAFinishedScriptIsAPersons)
{
    OpenForms();
    lib.In(Frame{});
    ASSERT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
    EXPECT_EQ(lib.Dlg(0), 0);
    EXPECT_STREQ(lib.ScriptError(), "");
    ASSERT_EQ(lib.Show("click BtnNext"), ZemtarResultNextFrame);
}
#endif

// A frame handed in while the number editor is left open, in another unit
// or (for a position) measured from elsewhere: the editor's bounds and grid
// were the old ones, so the edit ends and the dialog shows the host's text,
// which is what goes back; a new edit takes the new unit's bounds and grid.
TEST(ExportsKeepEditor, AnEditLeftOpenEndsWhenTheFrameComesInAnotherUnit)
{
    struct Case {
        const char* Name;
        Frame First;
        const char* Open;
        Frame Second;
        const char* Script;
        int Field;
        const char* Out;
    };
    const Case cases[] = {
        {"centimetres, then points", Frame{.unit = 1, .widthRule = 1, .width = "3.81"},
         "click WidthBtn\nspin NumSB3 up", Frame{.unit = 2, .widthRule = 1, .width = "100"},
         "expect NumBox.visible false\nexpect WidthLabel.caption \"= 100.00\"\nclick BtnApply", 2, "100.00"},
        {"then a step in points", Frame{.unit = 1, .widthRule = 1, .width = "3.81"}, "click WidthBtn\nspin NumSB3 up",
         Frame{.unit = 2, .widthRule = 1, .width = "100"},
         "click WidthBtn\nexpect NumText.caption \"100.0\"\nspin NumSB3 up\nexpect NumText.caption \"100.1\"\n"
         "click NumSetBtn\nclick BtnApply",
         2, "100.1"},
        {"a position from the page, then from the margin", Frame{.unit = 1, .horzPos = "Left", .horzRel = 1},
         "tab TabSet1 2\npick HorzPosDDB 5\nspin NumSB3 down", Frame{.unit = 1, .horzPos = "Left", .horzRel = 0},
         "expect NumBox.visible false\npick HorzPosDDB 5\nspin NumSB3 down\nexpect NumText.caption \"-0.01\"\n"
         "click NumSetBtn\nclick BtnApply",
         5, "-0.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(c.First);
        ASSERT_EQ(lib.Show(std::string(c.Open) + "\nclick BtnNext"), ZemtarResultNextFrame);
        lib.In(c.Second);
        EXPECT_EQ(lib.Show(std::string("check shown\n") + c.Script, 1), ZemtarResultApply);
        EXPECT_EQ(lib.Out()[c.Field], c.Out);
    }
}

TEST_F(Exports, TakingAFrameInKeepsThePageShownAndTheMarksBox)
{
    OpenForms();
    lib.In(Frame{});
    // The page and the box are changed by the user here; the frame taken in next differs in its
    // horizontal position, so that alone should change.
    ASSERT_EQ(lib.Show("click TextMarksCB\ntab TabSet1 2\nclick BtnNext"), ZemtarResultNextFrame);
    lib.In(Frame{.horzPos = "Right"});
    EXPECT_EQ(lib.Show(R"(expect TabSet1.itemindex 2
expect HorzBox.visible true
expect HorzPosDDB.text "Right"
expect TextMarksCB.checked true
click BtnApply)"),
              ZemtarResultApply);
    // The last out text carries the marks box, which is not part of the frame passed to In.
    EXPECT_EQ(lib.Out()[13], "1");
}

} // namespace
