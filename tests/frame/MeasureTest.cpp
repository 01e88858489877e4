/*
 * Pins down how numbers are read from text and written to text, and how host measures are
 * normalised. Most checks are table rows fed to one parameterised test per function; a further
 * test compares ParseNumber with a regular expression and the C library on random texts. The
 * expectations of CleanMeasure combine the same rules: a number it accepts comes out with two
 * decimals in at most seven characters, as FormatMeasure writes it, while other texts keep their
 * own characters up to that length.
 */
#include "frame/Measure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>
#include <string>

#include "TextPrinting.h"

namespace {

// An Expected of 0 stands both for a real zero and for a text that is no number, since ParseNumber
// returns the same value for the two.
struct TParseCase {
    const char* Text;
    double Expected;
};

class ParseNumberCases : public testing::TestWithParam<TParseCase> {};

TEST_P(ParseNumberCases, ReadsTheValue)
{
    const TParseCase& c = GetParam();
    // The comparison is exact because the last bit matters: 9007199254740993 lies halfway between
    // two doubles and goes to the even one, ...992, while a tiny fraction added to it must tip it
    // to ...994. A negative zero would compare equal to 0, so the sign of zero is not tested here.
    EXPECT_EQ(ParseNumber(c.Text), c.Expected) << '"' << c.Text << '"';
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Numbers, ParseNumberCases, testing::Values(
    TParseCase{"  +2", 2},
    TParseCase{"1E3", 1000},
    TParseCase{"1e3", 1000},
    TParseCase{"-1.5", -1.5},
    TParseCase{".5", 0.5},
    TParseCase{"5.", 5},
    TParseCase{"+.5e+1", 5},
    TParseCase{"1.5E-2", 0.015},
    TParseCase{"0012", 12},
    TParseCase{"1e0000000000000000000000003", 1000},
    // Correct rounding where a short conversion would go wrong.
    TParseCase{"9007199254740993", 9007199254740992.0},
    TParseCase{"9007199254740993.0000000000001", 9007199254740994.0},
    TParseCase{"0.1000000000000000055511151231257827021181583404541015625", 0.1},
    TParseCase{"1.7976931348623157e308", std::numeric_limits<double>::max()},
    // Subnormal values are held by a double and are not an underflow.
    TParseCase{"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(ReadAsZero, ParseNumberCases, testing::Values(
    TParseCase{".", 0},
    TParseCase{"-.", 0},
    TParseCase{".e5", 0},
    TParseCase{"0e99999", 0},
    TParseCase{"", 0},
    TParseCase{"   ", 0},
    TParseCase{"-", 0},
    TParseCase{"+", 0},
    TParseCase{"1.5 ", 0},
    TParseCase{"1,5", 0},
    TParseCase{"12pt", 0},
    TParseCase{"1E", 0},
    TParseCase{"1E+", 0},
    TParseCase{"e5", 0},
    TParseCase{"\t1", 0},
    TParseCase{"- 1", 0},
    TParseCase{"--1", 0},
    TParseCase{"1.2.3", 0},
    TParseCase{"1e5.5", 0},
    TParseCase{"0x10", 0},
    TParseCase{"inf", 0},
    TParseCase{"nan", 0},
    // Overflow is no number; underflow reads as 0.
    TParseCase{"1e400", 0},
    TParseCase{"-1e400", 0},
    TParseCase{"1.7976931348623159e308", 0},
    TParseCase{"1e-400", 0},
    TParseCase{"1e99999999999999999999", 0},
    TParseCase{"1e-99999999999999999999", 0}));
// clang-format on

// Holds the grammar against a regular expression on random short texts,
// and the value of every text it accepts against the C library.
TEST(ParseNumber, AgreesWithTheGrammarOnRandomTexts)
{
    // The match covers the whole text, so trailing blanks or letters reject it. A lone point is
    // accepted, with or without an exponent, and only blanks may lead, not tabs.
    const std::regex number(R"( *[+-]?([0-9]+\.?[0-9]*|\.[0-9]*)([eE][+-]?[0-9]+)?)");
    // Blanks, signs, points and zeros are repeated to make them more frequent, so that more texts
    // come near the grammar. The tab, x and comma occur in no valid number.
    const std::string alphabet = "   ++--..eE00123456789\tx,";
    // The seed is fixed and the generator's sequence is set by the standard, so a failing text
    // turns up again on the next run.
    std::mt19937 random(20240601);
    int accepted = 0;
    for (int i = 0; i < 40000; ++i) {
        // Lengths run from 0 to 8, so the empty text is among them, and there is room for
        // exponents that overflow, such as "1e999".
        std::string text(random() % 9, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        double expected = 0;
        if (std::regex_match(text, number)) {
            ++accepted;
            errno = 0;
            // The library is asked only about texts the grammar accepts, because strtod alone
            // would also take a leading tab, hexadecimal digits or a number followed by other
            // characters. For "." it finds no number and returns 0, which is the value wanted.
            expected = std::strtod(text.c_str(), nullptr);
            // strtod reports overflow as an infinity of either sign, whereas ParseNumber reads
            // such a text as 0.
            if (std::isinf(expected)) {
                expected = 0;
            }
        }
        // Stops at the first mismatch, so that one broken rule does not print thousands of
        // failures.
        ASSERT_EQ(ParseNumber(text), expected) << '"' << text << '"';
    }
    // Makes sure the texts were not all rejected, which would prove little.
    EXPECT_GT(accepted, 2000);
}

struct TFormatCase {
    double Value;
    int Width;
    int Decimals;
    int MaxLength;
    std::string Expected;
};

class FormatNumberCases : public testing::TestWithParam<TFormatCase> {};

TEST_P(FormatNumberCases, WritesTheText)
{
    const TFormatCase& c = GetParam();
    // Halves round away from zero, judged on 18 significant digits: 2.5 gives "3" and -0.125 gives
    // "-0.13", yet 1.005 reads 1.00499999999999989 and stays "1.00". A negative value that rounds
    // to zero keeps its minus sign, but -0.0 has none. From 1e36 upwards the text turns scientific
    // and ignores Decimals, while width and cut still apply.
    EXPECT_EQ(FormatNumber(c.Value, c.Width, c.Decimals, c.MaxLength), c.Expected)
        << c.Value << " width " << c.Width << " decimals " << c.Decimals << " max " << c.MaxLength;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rounding, FormatNumberCases, testing::Values(
    TFormatCase{1.5, 6, 2, 255, "  1.50"},
    TFormatCase{0.125, 0, 2, 255, "0.13"},
    TFormatCase{-0.125, 0, 2, 255, "-0.13"},
    TFormatCase{2.5, 0, 0, 255, "3"},
    TFormatCase{-2.5, 0, 0, 255, "-3"},
    TFormatCase{0.5, 0, 0, 255, "1"},
    TFormatCase{9.996, 0, 2, 255, "10.00"},
    TFormatCase{99.5, 0, 0, 255, "100"},
    // Digits beyond the 18th are zeros.
    TFormatCase{123456789012345678901234567890.0, 0, 0, 255, "123456789012345678000000000000"},
    // Below the half as a double, but a half at 18 digits: rounds up.
    TFormatCase{2.9335, 0, 3, 255, "2.934"},
    TFormatCase{0.3745, 0, 3, 255, "0.375"},
    // Above the half as a double, but a half at 18 digits.
    TFormatCase{1.1895, 0, 3, 255, "1.190"},
    // Not a half even at 18 digits (1.00499999999999989...).
    TFormatCase{1.005, 0, 2, 255, "1.00"},
    // An exact tie at the 19th digit rounds to even when taken to 18.
    TFormatCase{1 + 0x1p-18, 0, 17, 255, "1.00000381469726562"},
    TFormatCase{0.1, 0, 18, 255, "0.100000000000000006"},
    TFormatCase{1e-5, 0, 18, 255, "0.000010000000000000"},
    TFormatCase{0.0004, 0, 2, 255, "0.00"},
    TFormatCase{0.005, 0, 2, 255, "0.01"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sign, FormatNumberCases, testing::Values(
    TFormatCase{-0.004, 6, 2, 255, " -0.00"},
    TFormatCase{-1e-300, 0, 2, 255, "-0.00"},
    TFormatCase{-0.4, 0, 0, 255, "-0"},
    TFormatCase{-0.0, 0, 2, 255, "0.00"},
    TFormatCase{0, 5, 0, 255, "    0"},
    TFormatCase{-1234567.25, 0, 1, 255, "-1234567.3"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(WidthAndLength, FormatNumberCases, testing::Values(
    TFormatCase{1234.5, 5, 1, 255, "1234.5"},
    TFormatCase{1234.5, -3, 1, 255, "1234.5"},
    TFormatCase{1234.5, 8, 1, 4, "  12"},
    TFormatCase{1234.5, 12, 2, 5, "     "},
    TFormatCase{1234.5, 0, 2, 0, ""},
    TFormatCase{1234.5, 0, 2, -1, ""},
    // Padding comes before the cut, so a wide text loses its digits.
    TFormatCase{1.5, 258, 2, 255, std::string(254, ' ') + "1"},
    TFormatCase{1.5, 300, 2, 400, std::string(255, ' ')},
    TFormatCase{1.5, 0, 25, 255, "1.500000000000000000"},
    TFormatCase{1.5, 0, -2, 255, "2"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Scientific, FormatNumberCases, testing::Values(
    TFormatCase{0x1p120, 0, 2, 255, " 1.32922799578491587E+0036"},
    TFormatCase{-0x1p120, 0, 0, 255, "-1.32922799578491587E+0036"},
    TFormatCase{0x1p120, 30, 2, 255, "     1.32922799578491587E+0036"},
    TFormatCase{0x1p120, 0, 2, 8, " 1.32922"},
    TFormatCase{1e36, 0, 2, 255, " 1.00000000000000004E+0036"},
    TFormatCase{std::numeric_limits<double>::max(), 0, 2, 255, " 1.79769313486231571E+0308"},
    TFormatCase{std::nextafter(1e36, 0.0), 0, 1, 255, "999999999999999895000000000000000000.0"},
    TFormatCase{std::numeric_limits<double>::infinity(), 0, 2, 255, " INF"},
    TFormatCase{-std::numeric_limits<double>::infinity(), 6, 2, 255, "  -INF"},
    TFormatCase{std::numeric_limits<double>::quiet_NaN(), 0, 2, 255, " NAN"}));
// clang-format on

TEST(TextOperations, TrimLeadingRemovesOnlyLeadingBlanks)
{
    EXPECT_EQ(TrimLeading("   1.5 cm  "), "1.5 cm  ");
    // A tab is not a blank here, so it also shields the blank behind it.
    EXPECT_EQ(TrimLeading("\t 1"), "\t 1");
    EXPECT_EQ(TrimLeading("    "), "");
    EXPECT_EQ(TrimLeading(""), "");
    // 303 characters go in. Cutting to 255 before trimming would leave 252, so the blanks must go
    // first.
    EXPECT_EQ(TrimLeading(std::string(3, ' ') + std::string(300, 'x')).Length(), 255u);
}

TEST(TextOperations, LeftCharsKeepsAtMostNCharacters)
{
    EXPECT_EQ(LeftChars("Paragraph", 7), "Paragra");
    EXPECT_EQ(LeftChars("Left", 7), "Left");
    EXPECT_EQ(LeftChars("Left", 4), "Left");
    EXPECT_EQ(LeftChars("Left", 0), "");
    // A negative count acts as zero; taken as unsigned it would keep the whole text.
    EXPECT_EQ(LeftChars("Left", -1), "");
    EXPECT_EQ(LeftChars(std::string(300, 'x'), 255).Length(), 255u);
}

TEST(TextOperations, FormatMeasureHasTwoDecimalsInSevenCharacters)
{
    EXPECT_EQ(FormatMeasure(1.5), "1.50");
    EXPECT_EQ(FormatMeasure(1584), "1584.00");
    // "15840.00" has eight characters and loses its last digit: the text is cut, not rounded
    // again.
    EXPECT_EQ(FormatMeasure(15840), "15840.0");
    EXPECT_EQ(FormatMeasure(-1.5), "-1.50");
    EXPECT_EQ(FormatMeasure(-0.001), "-0.00");
    EXPECT_EQ(FormatMeasure(0), "0.00");
    // The scientific form starts with a blank, which is removed before the cut to seven; otherwise
    // one digit less would remain.
    EXPECT_EQ(FormatMeasure(0x1p120), "1.32922");
}

// Host is a std::string because some rows are built from long runs of blanks.
struct TCleanCase {
    std::string Host;
    const char* Expected;
};

class CleanMeasureCases : public testing::TestWithParam<TCleanCase> {};

TEST_P(CleanMeasureCases, NormalisesTheHostText)
{
    const TCleanCase& c = GetParam();
    // After leading blanks the measure ends at the next blank or quote, so "3.81 cm" is read as
    // "3.81" but "12pt" stays whole and is no number. Positive numbers are rewritten with two
    // decimals. Negative ones keep their digits and are merely cut: "-1.23456" gives "-1.2345".
    // Where the parsed value is 0, a leading digit 0 decides: "0abc" gives "0.00", while "+0" and
    // "1e400" are kept. The 255-character limit comes before all this, so 252 blanks and "0.25"
    // leave "0.2", which gives "0.20".
    EXPECT_EQ(CleanMeasure(c.Host.c_str()), c.Expected) << '"' << c.Host << '"';
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Numbers, CleanMeasureCases, testing::Values(
    TCleanCase{"1.5\"", "1.50"},
    TCleanCase{"3.81 cm", "3.81"},
    TCleanCase{"  2 cm", "2.00"},
    TCleanCase{".5", "0.50"},
    TCleanCase{"+1.5", "1.50"},
    TCleanCase{"0.125", "0.13"},
    TCleanCase{"1e2", "100.00"},
    TCleanCase{"15840 pt", "15840.0"},
    TCleanCase{"99999999", "9999999"},
    TCleanCase{"1.5 \" x", "1.50"},
    TCleanCase{"1.5\"abc def", "1.50"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Zero, CleanMeasureCases, testing::Values(
    TCleanCase{"0", "0.00"},
    TCleanCase{"0\"", "0.00"},
    TCleanCase{"0.001", "0.00"},
    TCleanCase{"0abc", "0.00"},
    TCleanCase{"00.5", "0.50"},
    TCleanCase{"0e400", "0.00"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(KeptAsTheyCame, CleanMeasureCases, testing::Values(
    TCleanCase{"Left", "Left"},
    TCleanCase{"Auto", "Auto"},
    TCleanCase{"Paragraph", "Paragra"},
    TCleanCase{"-1.5", "-1.5"},
    TCleanCase{"-1.5\"", "-1.5"},
    TCleanCase{"-1.23456", "-1.2345"},
    TCleanCase{"-0", "-0"},
    TCleanCase{"+0", "+0"},
    TCleanCase{"12pt", "12pt"},
    TCleanCase{"1,5 cm", "1,5"},
    TCleanCase{"1e400", "1e400"},
    TCleanCase{"1e-400", "1e-400"},
    TCleanCase{"\t1.5", "\t1.5"},
    TCleanCase{"abc\"def", "abc"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Empty, CleanMeasureCases, testing::Values(
    TCleanCase{"", ""},
    TCleanCase{"     ", ""},
    TCleanCase{"\"1.5", ""},
    TCleanCase{"  \"1.5", ""}));
// clang-format on

// Only the first 255 characters count, and they are read before the blanks
// are trimmed.
// clang-format off
INSTANTIATE_TEST_SUITE_P(LongTexts, CleanMeasureCases, testing::Values(
    TCleanCase{std::string(254, ' ') + "5", "5.00"},
    TCleanCase{std::string(255, ' ') + "5", ""},
    TCleanCase{std::string(252, ' ') + "1.5cm", "1.50"},
    TCleanCase{std::string(252, ' ') + "0.25", "0.20"}));
// clang-format on

TEST(CleanMeasure, NullPointerIsEmpty) { EXPECT_EQ(CleanMeasure(nullptr), ""); }

} // namespace
