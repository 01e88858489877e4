// How a value's text reads, on both builds: on Linux through our reader, on
// Windows through the system's (each expected value checked with
// GetPrivateProfileStringA under Wine 8), so that one settings file places
// the dialog alike on both.
#include "platform/ProfileFile.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "PlatformFiles.h"

namespace {

using zemtar_test::TTempDir;
using zemtar_test::WriteBytes;

struct ValueCase {
    const char* Name;
    std::string Line; // after "Key="
    std::string Expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.Name; }

class ProfileValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ProfileValue, ReadsAsOnWindows)
{
    const ValueCase& c = GetParam();
    TTempDir dir;
    const std::string file = dir / "ZEMTAR.INI";
    // Lines around it, so that the value's line is found between others.
    WriteBytes(file, "[Zemtar]\r\nBefore=1\r\nKey=" + c.Line + "\r\nAfter=2\r\n");
    std::string value = "untouched";
    ASSERT_TRUE(platform::ReadProfileString("Zemtar", "Key", file, value));
    EXPECT_EQ(value, c.Expected);
}

const std::string X254(254, 'x');

const ValueCase ValueCases[] = {
    // One pair of matching quotes goes, single or double.
    {"DoubleQuotes", "\"32\"", "32"},
    {"SingleQuotes", "'1'", "1"},
    {"EmptyDoubleQuotes", "\"\"", ""},
    {"EmptySingleQuotes", "''", ""},
    {"InnerBlanksStay", "\" 32 \"", " 32 "},
    {"InnerTabsStay", "\"\t32\t\"", "\t32\t"},
    {"OnlyTheOuterPair", "\"4\"0\"", "4\"0"},
    {"OuterPairOfSingles", "'a'b'", "a'b"},
    {"TwoQuotedWords", "\"a\" \"b\"", "a\" \"b"},
    // Blanks outside the quotes are trimmed first.
    {"BlanksOutside", " \"40\" ", "40"},
    {"TabsOutside", "\t\"5\"\t", "5"},
    {"VerticalTabAndFormFeedOutside", "\v'7'\f", "7"},
    {"CtrlZIsABlank",
     "\x1A"
     "5\x1A",
     "5"},
    {"NoBreakSpaceIsNoBlank",
     "\xA0"
     "5\xA0",
     "\xA0"
     "5\xA0"},
    // Quotes that do not match stay.
    {"DifferentQuotes", "\"0'", "\"0'"},
    {"DoubleThenSingle", "\"'", "\"'"},
    {"LoneDoubleQuote", "\"", "\""},
    {"LoneSingleQuote", "'", "'"},
    {"OpeningQuoteOnly", "\"abc", "\"abc"},
    {"ClosingQuoteOnly", "abc\"", "abc\""},
    {"QuotesNotAtBothEnds", "\"\"x", "\"\"x"},
    {"QuotesAtTheEndOnly", "x\"\"", "x\"\""},
    {"QuoteAndBlank", "\" ", "\""},
    // The quotes come off before the value is cut to 255 characters.
    {"Quoted254", "\"" + X254 + "\"", X254},
    {"Quoted255", "\"" + X254 + "y\"", X254 + "y"},
    {"Quoted256", "\"" + X254 + "yz\"", X254 + "y"},
    {"Quoted300", "\"" + X254 + std::string(46, 'y') + "\"", X254 + "y"},
    {"Unquoted256", X254 + "yz", X254 + "y"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileValue, ::testing::ValuesIn(ValueCases),
                         [](const auto& info) { return info.param.Name; });

} // namespace
