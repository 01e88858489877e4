// How the exports take a frame in: sizes, lists, boxes and values outside
// their lists, as the dialog shows them and hands them back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"
#include "exports/GuardedMemory.h"

namespace {

using namespace exports_test;

// Each case opens its own library, so the unit it leaves in force cannot reach the next case. Both
// size rules are 0, so the unit's default size must appear in both labels and in buffers 2 and 4,
// in place of the "12.5 cm" and "9 cm" passed.
TEST(ExportsAutoSize, TakesTheDefaultSizeOfTheUnitInForce)
{
    struct Case {
        std::vector<int16_t> unitCodes; // one call each, in order
        const char* size;
    };
    // 0x0102 has the low byte 2 and gives the same 70.00 as code 2; 0x0100 has the low byte 0 and
    // gives the 1.00 of code 0. Code 7 alone finds no unit in force, hence 0.00, but after code 2
    // it leaves 70.00 standing.
    const Case cases[] = {
        {{0}, "1.00"},      {{1}, "2.00"},       {{2}, "70.00"},
        {{3}, "6.00"},      {{0x0102}, "70.00"}, // only the low byte counts
        {{0x0100}, "1.00"}, {{7}, "0.00"}, // no unit yet
        {{2, 7}, "70.00"}, // an unknown code keeps the unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("last unit code " + std::to_string(c.unitCodes.back()));
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        // Arrays rather than literals, because the library gets pointers to them: a write through
        // one would show in the EXPECT_STREQ checks below, while writing to a literal is undefined
        // behaviour.
        char width[] = "12.5 cm";
        char height[] = "9 cm";
        for (int16_t code : c.unitCodes)
            lib.In(Frame{.unit = code, .widthRule = 0, .width = width, .heightRule = 0, .height = height});
        const std::string label = std::string("\"= ") + c.size + "\"";
        EXPECT_EQ(lib.Show("expect WidthLabel.caption " + label + "\nexpect HeightLabel.caption " + label +
                           "\nclick BtnApply"),
                  ZemtarResultApply);
        const TTexts out = lib.Out();
        EXPECT_EQ(out[2], c.size);
        EXPECT_EQ(out[4], c.size);
        EXPECT_STREQ(width, "12.5 cm");
        EXPECT_STREQ(height, "9 cm");
    }
}

// An Auto size must not touch the host's text at all: here it lies on a page
// that cannot be read.
TEST(ExportsAutoSizeDeathTest, DoesNotReadTheHostsSizeText)
{
    const PageEnd guard;
    // Without the guard page Inaccessible() returns null, and a null text is read as empty without
    // a fault, so the child could pass and prove nothing.
    ASSERT_NE(guard.Inaccessible(), nullptr);
    const char* unreadable = guard.Inaccessible();
    // Commas inside braces would split the macro's arguments. The directory
    // is the child's own, so that it is gone before the child exits: on
    // Windows the child is a new process that reruns this test.
    auto child = [&] {
        bool autoSizes = false;
        {
            TTempDir dir;
            Library lib(dir);
            lib.AutoOpen(0);
            lib.In(Frame{.widthRule = 0, .width = unreadable, .heightRule = 0, .height = unreadable});
            const TTexts out = lib.Out();
            autoSizes = out[2] == "1.00" && out[4] == "1.00";
        }
        // _Exit runs no destructors, so the library and the directory had to go at the end of the
        // block above, and the verdict is declared outside it to outlive them. Code 3 means that
        // the child survived but the sizes were wrong; a fault ends it before this line.
        std::_Exit(autoSizes ? 0 : 3);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// Every field of the frame but the unit comes back as text, in the frame's order; the fourteenth
// text has no field there. Distances lose their unit mark and get two decimals, so "2 cm" returns
// as "2.00". The rules 1 and 2 both show "Exactly" because the height list has one item more
// before it.
TEST_F(Exports, WritesAllFourteenTextsAndShowsThemInTheDialog)
{
    OpenForms();
    lib.In(Frame{.unit = 1,
                 .wrap = 1,
                 .widthRule = 1,
                 .width = "3.81 cm",
                 .heightRule = 2,
                 .height = "2 cm",
                 .horzPos = "Center",
                 .horzRel = 2,
                 .horzGap = "0.32 cm",
                 .vertPos = "2.5 cm",
                 .vertRel = 1,
                 .vertGap = "0 cm",
                 .move = 0,
                 .lock = 1});
    EXPECT_EQ(lib.Show(R"(expect WidthDDB.text "Exactly"
expect WidthLabel.caption "= 3.81"
expect WidthGapLabel.caption "= 0.32"
expect HeightDDB.text "Exactly"
expect HeightLabel.caption "= 2.00"
expect HeightGapLabel.caption "= 0.00"
expect HorzPosDDB.text "Center"
expect HorzRelDDB.text "Column"
expect VertPosDDB.itemindex 3
expect VertPosDDB.text "2.50"
expect VertRelDDB.text "Page"
expect TextWrapCB.checked true
expect VertMoveCB.checked false
expect VertAnchorCB.checked true
expect TextMarksCB.checked false
click BtnApply)"),
              ZemtarResultApply);
    const TTexts expected = {"1", "1", "3.81", "2", "2.00", "Center", "2", "0.32", "2.50", "1", "0.00", "0", "1", "0"};
    EXPECT_EQ(lib.Out(), expected);
    EXPECT_EQ(lib.Out(), expected) << "a second call must hand back the same";
}

// A position that matches a word of the list selects it, whatever its case, and is stored as
// passed. One that counts as a number selects the exact item, the last, and replaces its text.
// Anything else selects nothing, index -1, but is still stored.
TEST(ExportsPositionPicker, LoadsFromTheHostsPositionText)
{
    struct Case {
        bool vertical;
        std::vector<const char*> positions; // one call each, in order
        const char* exactItem;
        int selected;
        const char* stored;
    };
    // The exact item keeps its number when a later call selects something else: after 1.5" and
    // then Center the list still ends in "1.50", while index 2 is selected and "Center" is stored.
    // It has index 5 after the five horizontal words and 3 after the three vertical ones.
    const Case cases[] = {
        {false, {"Left"}, "Exact", 0, "Left"},   {false, {"left"}, "Exact", 0, "left"},
        {false, {"exact"}, "Exact", 5, "exact"}, // a word that names the exact item
        {false, {"0"}, "0.00", 5, "0.00"},       {false, {"-1.5\""}, "-1.5", 5, "-1.5"},
        {false, {"-abc"}, "-abc", 5, "-abc"}, // a leading "-" counts as a number
        {false, {"1.5\""}, "1.50", 5, "1.50"},   {false, {"1.5\"", "Center"}, "1.50", 2, "Center"},
        {false, {"Foo"}, "Exact", -1, "Foo"},    {false, {"1.5\"", "Foo"}, "1.50", -1, "Foo"},
        {true, {"3.81 cm"}, "3.81", 3, "3.81"},  {true, {"3.81 cm", "bottom"}, "3.81", 1, "bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "vertical" : "horizontal") + " ending with " + c.positions.back());
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        for (const char* position : c.positions)
            lib.In(c.vertical ? Frame{.vertPos = position} : Frame{.horzPos = position});
        const std::string list = c.vertical ? "VertPosDDB" : "HorzPosDDB";
        // Both raw strings end in an opening quote, which the exact item's text and the quote
        // after it complete: with 3.81 the vertical list reads "Top" "Bottom" "Center" "3.81".
        const std::string items =
            c.vertical ? R"("Top" "Bottom" "Center" ")" : R"("Left" "Right" "Center" "Inside" "Outside" ")";
        EXPECT_EQ(lib.Show("expect " + list + ".items " + items + c.exactItem + "\"\nexpect " + list + ".itemindex " +
                           std::to_string(c.selected) + "\nclick BtnApply"),
                  ZemtarResultApply);
        EXPECT_EQ(lib.Out()[c.vertical ? 8 : 5], c.stored);
    }
}

// Setting a box from code runs its click handler only when its state changes;
// the handler stores 0 or 1, otherwise the host's byte comes back.
TEST(ExportsCheckBoxes, StoreTheHandlersValueOnlyWhenTheBoxChanges)
{
    struct Case {
        const char* what;
        int16_t Frame::*field;
        const char* box;
        int buffer;
        std::vector<int16_t> values; // one call each, in order
        bool checked;
        const char* stored;
    };
    // The boxes start clear. A single -1 ticks the box, so the handler runs and stores 1. With {1,
    // -1} the first call has ticked it already, the second changes nothing and the host's -1 comes
    // back. 256 has the low byte 0, so the box stays clear and 0 is stored.
    const Case cases[] = {
        {"wrap -1 into a clear box", &Frame::wrap, "TextWrapCB", 0, {-1}, true, "1"},
        {"wrap -1 into a ticked box", &Frame::wrap, "TextWrapCB", 0, {1, -1}, true, "-1"},
        {"wrap 2 into a clear box", &Frame::wrap, "TextWrapCB", 0, {2}, true, "1"},
        {"wrap 256 is 0", &Frame::wrap, "TextWrapCB", 0, {256}, false, "0"},
        {"lock -1 into a clear box", &Frame::lock, "VertAnchorCB", 12, {-1}, true, "1"},
        {"lock -1 into a ticked box", &Frame::lock, "VertAnchorCB", 12, {1, -1}, true, "-1"},
        {"move -1 into a clear box", &Frame::move, "VertMoveCB", 11, {-1}, true, "1"},
        {"move -1 into a ticked box", &Frame::move, "VertMoveCB", 11, {1, -1}, true, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        for (int16_t v : c.values) {
            Frame f;
            f.*c.field = v;
            lib.In(f);
        }
        EXPECT_EQ(lib.Show(std::string("expect ") + c.box + ".checked " + (c.checked ? "true" : "false") +
                           "\nclick BtnApply"),
                  ZemtarResultApply);
        EXPECT_EQ(lib.Out()[c.buffer], c.stored);
    }
}

// The Move box's handler runs after the vertical lists were loaded, and what
// it makes them show is what is stored.
TEST(ExportsMoveWithText, TheMoveBoxOverridesTheVerticalListsOnlyWhenItChanges)
{
    struct Case {
        const char* what;
        // The first frame puts the Move box into its starting state and the second is the one
        // under test; whether move differs between them decides if the handler overrides the
        // lists.
        Frame first, second;
        int relShown, posShown;
        const char* posText;
        TTexts::value_type vertPos, vertRel, move;
    };
    // In the first case move goes from 0 to 1, so the reference passed, 1 (Page), becomes 2
    // (Paragraph), and Top becomes the exact item at 0.00, not the 3.81 of the first call. In the
    // third move stays 1, and the same second frame shows Page and Top as passed. Clearing the box
    // turns reference 2 into 0 (Margin) but leaves 1 as it is.
    const Case cases[] = {
        {"ticking it shows Paragraph and the exact item, at the paragraph's top for a word",
         Frame{.vertPos = "3.81 cm", .vertRel = 0, .move = 0}, Frame{.vertPos = "Top", .vertRel = 1, .move = 1}, 2, 3,
         "0.00", "0.00", "2", "1"},
        {"ticking it for a distance shows that distance", Frame{.vertPos = "Top", .vertRel = 0, .move = 0},
         Frame{.vertPos = "3.81 cm", .vertRel = 1, .move = 1}, 2, 3, "3.81", "3.81", "2", "1"},
        {"already ticked, the lists show what was passed", Frame{.vertPos = "3.81 cm", .move = 1},
         Frame{.vertPos = "Top", .vertRel = 1, .move = 1}, 1, 0, "Top", "Top", "1", "1"},
        {"clearing it from Paragraph shows and stores Margin", Frame{.move = 1},
         Frame{.vertPos = "3.81 cm", .vertRel = 2, .move = 0}, 0, 3, "3.81", "3.81", "0", "0"},
        {"clearing it leaves Page alone", Frame{.move = 1}, Frame{.vertPos = "Top", .vertRel = 1, .move = 0}, 1, 0,
         "Top", "Top", "1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(c.first);
        lib.In(c.second);
        EXPECT_EQ(lib.Show("expect VertRelDDB.itemindex " + std::to_string(c.relShown) +
                           "\nexpect VertPosDDB.itemindex " + std::to_string(c.posShown) +
                           "\nexpect VertPosDDB.text \"" + c.posText + "\"\nclick BtnApply"),
                  ZemtarResultApply);
        const TTexts out = lib.Out();
        EXPECT_EQ(out[8], c.vertPos);
        EXPECT_EQ(out[9], c.vertRel);
        EXPECT_EQ(out[11], c.move);
    }
}

// A rule outside its list is kept as passed, signed or unsigned as its field,
// with the size button disabled; references outside their lists likewise.
TEST(ExportsOutOfListValues, ComeBackAsPassedInTheirFieldsSignedness)
{
    struct Case {
        const char* what;
        Frame frame;
        int buffer;
        const char* stored;
        const char* script;
    };
    // 255 and -1 share the low byte 0xFF, which reads as -1 in the signed width rule and as 255 in
    // the unsigned height rule. The width list ends at rule 1, so 2 is already outside it; the
    // height list ends at 2. Rule 256 has the low byte 0 and means Auto, which puts 1.00 over the
    // "3 cm", so that case checks the width in buffer 2 instead of the rule.
    const Case cases[] = {
        {"width rule -1", Frame{.widthRule = -1, .width = "3 cm"}, 1, "-1",
         "expect WidthDDB.itemindex -1\nexpect WidthBtn.enabled false\nexpect WidthLabel.caption \"= 3.00\""},
        {"width rule 255", Frame{.widthRule = 255}, 1, "-1", "expect WidthBtn.enabled false"},
        {"width rule 2", Frame{.widthRule = 2}, 1, "2", "expect WidthDDB.itemindex -1\nexpect WidthBtn.enabled false"},
        {"width rule 256 is Auto", Frame{.widthRule = 256, .width = "3 cm"}, 2, "1.00",
         "expect WidthDDB.itemindex 0\nexpect WidthLabel.caption \"= 1.00\""},
        {"height rule -1", Frame{.heightRule = -1, .height = "2 cm"}, 3, "255",
         "expect HeightDDB.itemindex -1\nexpect HeightBtn.enabled false\nexpect HeightLabel.caption \"= 2.00\""},
        {"height rule 255", Frame{.heightRule = 255}, 3, "255", "expect HeightBtn.enabled false"},
        {"height rule 3", Frame{.heightRule = 3}, 3, "3", "expect HeightBtn.enabled false"},
        {"horizontal reference 255", Frame{.horzRel = 255}, 6, "255", "expect HorzRelDDB.itemindex -1"},
        {"horizontal reference -1", Frame{.horzRel = -1}, 6, "255", "expect HorzRelDDB.itemindex -1"},
        {"vertical reference 3", Frame{.vertRel = 3}, 9, "3", "expect VertRelDDB.itemindex -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(c.frame);
        EXPECT_EQ(lib.Show(std::string(c.script) + "\nclick BtnApply"), ZemtarResultApply);
        EXPECT_EQ(lib.Out()[c.buffer], c.stored);
    }
}

} // namespace
