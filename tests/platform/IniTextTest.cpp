// The profile text editor on texts in memory: the same cases that the files
// go through, the number that names a refused entry, and several entries
// into one text.
#include "platform/IniText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IniTextCases.h"

namespace {

using platform_test::ReadCase;
using platform_test::WriteCase;

class IniTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniTextRead, FindsTheValue)
{
    const ReadCase& c = GetParam();
    std::string value = "untouched";
    const bool found = platform::FindIniValue(c.Contents, c.Section, c.Key, value);
    EXPECT_EQ(found, c.Expected.has_value());
    EXPECT_EQ(value, c.Expected.value_or("untouched"));
}

INSTANTIATE_TEST_SUITE_P(Cases, IniTextRead, ::testing::ValuesIn(platform_test::ReadCases),
                         [](const auto& info) { return info.param.Name; });

class IniTextWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniTextWrite, ChangesOnlyWhatItMust)
{
    const WriteCase& c = GetParam();
    const platform::TProfileEntry entry{"Top", "7"};
    std::string out;
    ASSERT_EQ(platform::SetIniValues(c.Before, "Zemtar", {&entry, 1}, out), 0);
    EXPECT_EQ(out, c.After);
    std::string value;
    EXPECT_TRUE(platform::FindIniValue(out, "Zemtar", "Top", value));
    EXPECT_EQ(value, "7");
}

INSTANTIATE_TEST_SUITE_P(Cases, IniTextWrite, ::testing::ValuesIn(platform_test::WriteCases),
                         [](const auto& info) { return info.param.Name; });

// A refusal names the first entry that would not read back, and the text
// given for the result is left alone.
TEST(IniText, ARefusalNamesTheFirstEntryThatWouldNotReadBack)
{
    struct {
        const char* Section;
        std::vector<platform::TProfileEntry> Entries;
        int Refused;
    } const cases[] = {
        {"Zemtar", {{"Left", "1"}, {" Top ", "  2  "}}, 0},
        {"Zemtar", {}, 0},
        {"Zem]tar", {{"Left", "1"}}, 1},
        {"Zemtar\n", {{"Left", "1"}}, 1},
        {"Zemtar", {{"Left", "1"}, {"Le=ft", "2"}}, 2},
        {"Zemtar", {{"Left", "1"}, {"Top", "2"}, {"[Left", "3"}}, 3},
        {"Zemtar", {{";Left", "1"}, {"Top", "2\n"}}, 1},
        {"Zemtar", {{"Left", "1"}, {"Top", "2\r3"}}, 2},
        {"Zemtar", {{"Le\rft", "1"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Section << " " << c.Entries.size() << " entries");
        EXPECT_EQ(platform::FirstRefusedIniEntry(c.Section, c.Entries), c.Refused);
        std::string out = "kept";
        EXPECT_EQ(platform::SetIniValues("[Zemtar]\nLeft=0\n", c.Section, c.Entries, out), c.Refused);
        if (c.Refused != 0) {
            EXPECT_EQ(out, "kept");
        }
    }
}

TEST(IniText, EntriesGoInOneAfterAnotherAndTheLastOfAKeyWins)
{
    const platform::TProfileEntry entries[] = {{"Left", "12"}, {"Top", "-3"}, {"left", "5"}, {"ShowHints", "1"}};
    std::string out;
    ASSERT_EQ(platform::SetIniValues("[Zemtar]\r\nTop=5\r\n\r\n[Other]\r\nLeft=1", " Zemtar ", entries, out), 0);
    EXPECT_EQ(out, "[Zemtar]\r\nTop=-3\r\nLeft=5\r\nShowHints=1\r\n\r\n[Other]\r\nLeft=1");
    ASSERT_EQ(platform::SetIniValues("", "Zemtar", entries, out), 0);
    EXPECT_EQ(out, "[Zemtar]\nLeft=5\nTop=-3\nShowHints=1\n");
}

TEST(IniText, AReadCutsTheValueAfterItsQuotesGo)
{
    const std::string longer(platform::ProfileValueMax + 4, 'b');
    const std::string text = "[Zemtar]\nQuoted=\"" + longer + "\"\nHalf='7\"\nSingle=' 7 '\n";
    std::string value;
    ASSERT_TRUE(platform::FindIniValue(text, "Zemtar", "Quoted", value));
    EXPECT_EQ(value, std::string(platform::ProfileValueMax, 'b'));
    ASSERT_TRUE(platform::FindIniValue(text, "Zemtar", "Half", value));
    EXPECT_EQ(value, "'7\"");
    ASSERT_TRUE(platform::FindIniValue(text, "Zemtar", "Single", value));
    EXPECT_EQ(value, " 7 ");
}

} // namespace
