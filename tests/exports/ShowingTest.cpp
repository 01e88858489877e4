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
    // 256 is 0x0100: non-zero as a whole, but its low byte is 0, so it behaves like the plain 0.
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
    // A fresh directory and library for each flag keep an editor or setting of one case out of the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.keep));
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(Frame{.widthRule = 1, .width = "3.81"});
        // One spin takes 3.81 to 3.82, and BtnNext closes the dialog without NumSetBtn, leaving
        // the edit unconfirmed.
        ASSERT_EQ(lib.Show("click WidthBtn\nspin NumSB3 up\nexpect NumText.caption \"3.82\"\nclick BtnNext"),
                  ZemtarResultNextFrame);
        // The new width of 2 tells the outcomes apart: the kept editor spins on from 3.82 and sets
        // 3.83 over it, while an ended edit leaves 2.00.
        lib.In(Frame{.widthRule = 1, .width = "2"});
        EXPECT_EQ(lib.Show(c.script, c.keep), ZemtarResultApply);
        EXPECT_EQ(lib.Out()[2], c.width);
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
