// Hostile texts, buffers and values: long and unterminated texts, buffers at
// the end of readable memory, every class of 16-bit value.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports/ExportsHarness.h"
#include "exports/GuardedMemory.h"

namespace {

using namespace exports_test;

// TTexts are read up to their zero or 255 characters, whichever comes first;
// what lies beyond the 255th is never read. Each text goes into every text
// argument at once.
TEST(ExportsLongTexts, CountOnlyTheFirst255Characters)
{
    struct Case {
        const char* what;
        std::string text;
        const char* stored;
    };
    const Case cases[] = {
        {"255 letters", std::string(255, 'x'), "xxxxxxx"},
        {"256 letters", std::string(256, 'y'), "yyyyyyy"},
        {"70000 letters", std::string(70000, 'z'), "zzzzzzz"},
        {"255 digits", std::string(255, '1'), "1.11111"},
        {"256 digits", std::string(256, '2'), "2.22222"},
        {"70000 digits", std::string(70000, '3'), "3.33333"},
        {"a number in the 255th character", std::string(254, ' ') + "5" + std::string(69745, 'x'), "5.00"},
        {"a number just past the 255th", std::string(255, ' ') + "5", ""},
        {"a unit mark past the 255th", std::string(250, ' ') + "1.5cm" + "x", "1.5cm"},
        {"70000 blanks and a quote", std::string(70000, ' ') + "\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        const char* t = c.text.c_str();
        lib.ParamsIn(0, 0, 1, t, 1, t, t, 0, t, t, 0, t, 0, 0);
        const std::string label = std::string("\"= ") + c.stored + "\"";
        EXPECT_EQ(lib.Show("expect WidthLabel.caption " + label + "\nexpect WidthGapLabel.caption " + label +
                           "\nclick BtnApply"),
                  ZemtarResultApply);
        const TTexts out = lib.Out();
        for (int i : {2, 4, 5, 7, 8, 10})
            EXPECT_EQ(out[i], c.stored) << "buffer " << i + 1;
    }
}

// A text that ends the readable memory without a zero: the library reads at
// most 255 bytes of it, so one of 255 bytes or more at the end of a page
// must not fault, whatever argument it is passed as.
TEST(ExportsUnterminatedText, IsReadNoFurtherThan255Bytes)
{
    struct Case {
        std::string bytes;
        const char* stored;
    };
    const Case cases[] = {
        {std::string(255, 'x'), "xxxxxxx"},
        {std::string(256, '4'), "4.44444"},
        {std::string(300, ' '), ""},
        {std::string(252, ' ') + "1.5", "1.50"},
    };
    const PageEnd page;
    ASSERT_TRUE(page.Ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
        char* text = page.Last(c.bytes.size());
        std::memcpy(text, c.bytes.data(), c.bytes.size());
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        for (int argument = 0; argument < 7; ++argument) {
            SCOPED_TRACE("text argument " + std::to_string(argument + 1));
            const char* t[7] = {"1\"", "1\"", "Left", "0\"", "Top", "0\"", nullptr};
            t[argument] = text;
            lib.ParamsIn(0, 0, 1, t[0], 1, t[1], t[2], 0, t[3], t[4], 0, t[5], 0, 0);
            // The seventh round passes the text as every argument at once.
            if (argument == 6)
                lib.ParamsIn(0, 0, 1, text, 1, text, text, 0, text, text, 0, text, 0, 0);
            const TTexts out = lib.Out();
            const int buffers[6] = {2, 4, 5, 7, 8, 10};
            if (argument < 6)
                EXPECT_EQ(out[buffers[argument]], c.stored);
            else
                for (int i : buffers)
                    EXPECT_EQ(out[i], c.stored) << "buffer " << i + 1;
        }
        EXPECT_EQ(lib.Show("click BtnApply"), ZemtarResultApply);
    }
}

// Each buffer in turn lies at the end of its page, so that its ninth byte is
// in a page that faults on any access; every text is as long as texts get.
TEST(ExportsBufferAtPageEnd, NoBufferIsWrittenPastItsEighthByte)
{
    const PageEnd page;
    ASSERT_TRUE(page.Ok());
    TTempDir dir;
    Library lib(dir);
    ASSERT_EQ(lib.AutoOpen(0), 1);
    // Twice, so that the check boxes are ticked already and keep the bytes passed.
    for (int call = 0; call < 2; ++call)
        lib.ParamsIn(0, -1, -1, "1234567", -1, "7654321", "Outside", -1, "-1.2345", "Paragraph", -1, "-9.8765", -1, -1);
    const TTexts expected = {"-1",      "-1",      "1234567", "255",     "7654321", "Outside", "255",
                             "-1.2345", "Paragra", "255",     "-9.8765", "-1",      "-1",      "0"};
    for (int guarded = 0; guarded < ZEMTAR_OUT_BUFFERS; ++guarded) {
        SCOPED_TRACE("buffer " + std::to_string(guarded + 1) + " at the page end");
        char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE];
        std::memset(b, 0x5A, sizeof b);
        char* at[ZEMTAR_OUT_BUFFERS];
        for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i)
            at[i] = b[i];
        at[guarded] = page.Last(ZEMTAR_OUT_BUFFER_SIZE);
        std::memset(at[guarded], 0x5A, ZEMTAR_OUT_BUFFER_SIZE);
        lib.ParamsOut(at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7], at[8], at[9], at[10], at[11], at[12],
                      at[13]);
        for (int i = 0; i < ZEMTAR_OUT_BUFFERS; ++i) {
            const std::size_t length = strnlen(at[i], ZEMTAR_OUT_BUFFER_SIZE);
            ASSERT_LT(length, std::size_t{ZEMTAR_OUT_BUFFER_SIZE}) << "buffer " << i + 1 << " not terminated";
            EXPECT_EQ(std::string(at[i], length), expected[i]) << "buffer " << i + 1;
        }
    }
}

// Every 16-bit value class for the rules and references: the low byte is
// kept, in its field's signedness; a rule whose low byte is 0 is Auto.
TEST(ExportsValueClasses, RulesAndReferencesKeepTheirLowByte)
{
    struct Case {
        int16_t value;
        const char* asSigned;
        const char* asUnsigned;
    };
    const Case cases[] = {
        {0, "0", "0"},   {1, "1", "1"},     {2, "2", "2"},        {3, "3", "3"},      {255, "-1", "255"},
        {256, "0", "0"}, {-1, "-1", "255"}, {32767, "-1", "255"}, {-32768, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(Frame{.widthRule = c.value,
                     .width = "3\"",
                     .heightRule = c.value,
                     .height = "2\"",
                     .horzRel = c.value,
                     .vertRel = c.value});
        const bool automatic = (c.value & 0xFF) == 0;
        const int index = (c.value & 0xFF) <= 2 ? (c.value & 0xFF) : -1;
        EXPECT_EQ(lib.Show("expect WidthDDB.itemindex " + std::to_string(index < 2 ? index : -1) +
                           "\nexpect HeightDDB.itemindex " + std::to_string(index) + "\nexpect HorzRelDDB.itemindex " +
                           std::to_string(index) + "\nexpect VertRelDDB.itemindex " + std::to_string(index) +
                           "\nclick BtnApply"),
                  ZemtarResultApply);
        const TTexts out = lib.Out();
        EXPECT_EQ(out[1], c.asSigned) << "width rule";
        EXPECT_EQ(out[2], automatic ? "1.00" : "3.00") << "width";
        EXPECT_EQ(out[3], c.asUnsigned) << "height rule";
        EXPECT_EQ(out[4], automatic ? "1.00" : "2.00") << "height";
        EXPECT_EQ(out[6], c.asUnsigned) << "horizontal reference";
        EXPECT_EQ(out[9], c.asUnsigned) << "vertical reference";
    }
}

// Every 16-bit value class for the unit code: its low byte chooses a unit
// when it is 0 to 3, and any other leaves the unit in force (points here).
TEST(ExportsValueClasses, UnitCodesChooseByTheirLowByte)
{
    struct Case {
        int16_t unit;
        const char* autoSize;
    };
    const Case cases[] = {
        {0, "1.00"},   {1, "2.00"},   {2, "70.00"},     {3, "6.00"},      {255, "70.00"},
        {256, "1.00"}, {-1, "70.00"}, {32767, "70.00"}, {-32768, "1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("unit code " + std::to_string(c.unit));
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(0), 1);
        lib.In(Frame{.unit = ZemtarUnitPoint, .widthRule = 0});
        lib.In(Frame{.unit = c.unit, .widthRule = 0, .heightRule = 0});
        // The gap editor steps in the unit in force and stays within 7 characters.
        EXPECT_EQ(lib.Show("click WidthGapBtn\nspin NumSB1 up\nspin NumSB3 up 2000\nclick NumSetBtn\nclick BtnApply"),
                  ZemtarResultApply);
        const TTexts out = lib.Out();
        EXPECT_EQ(out[2], c.autoSize) << "width";
        EXPECT_EQ(out[4], c.autoSize) << "height";
        EXPECT_FALSE(out[7].empty());
        EXPECT_LE(out[7].size(), 7u);
    }
}

// Every 16-bit value class for the small numbers that are no rule or
// reference, and for WDAUTOOPEN's and ODZEMTARDLG's arguments.
TEST(ExportsValueClasses, FlagsKeepTheirLowByte)
{
    const int16_t values[] = {0, 1, 2, 3, 255, 256, -1, 32767, -32768};
    for (int16_t v : values) {
        SCOPED_TRACE("value " + std::to_string(v));
        TTempDir dir;
        Library lib(dir);
        ASSERT_EQ(lib.AutoOpen(v), 1);
        lib.In(Frame{.wrap = v, .move = v, .lock = v});
        const bool ticked = (v & 0xFF) != 0;
        const std::string state = ticked ? "true" : "false";
        EXPECT_EQ(lib.Show("expect TextWrapCB.checked " + state + "\nexpect VertMoveCB.checked " + state +
                               "\nexpect VertAnchorCB.checked " + state + "\nclick BtnApply",
                           v),
                  ZemtarResultApply);
        const TTexts out = lib.Out();
        // A box that was clear and is ticked now stored its handler's 1.
        for (int i : {0, 11, 12})
            EXPECT_EQ(out[i], ticked ? "1" : "0") << "buffer " << i + 1;
    }
}

} // namespace
