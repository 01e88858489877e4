// The context map tool on a small help file whose topics are known: the map
// it writes must read back and lead each number to its topic.
#include "HelpFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <sys/wait.h>

#include "support/Files.h"
#include "support/TempDir.h"

namespace {

using hlpmap::TFormatError;
using hlpmap::THelpFile;
using hlpmap::TMapEntry;

// Parses a table held in a string, so a test can spell out its lines, line endings and mistakes in
// place.
std::vector<hlpmap::TTableEntry> Table(const std::string& text)
{
    std::istringstream in(text);
    return hlpmap::ReadContextTable(in);
}

// Goes from number to topic offset through the map, then from offset to title. The two fallback
// texts keep a number that is not mapped apart from one whose offset has no title.
std::string TitleOf(const THelpFile& help, std::uint32_t number)
{
    auto titles = help.TopicTitles();
    for (auto& entry : help.ContextMap())
        if (entry.Number == number)
            return titles.contains(entry.TopicOffset) ? titles[entry.TopicOffset] : "(no title)";
    return "(not mapped)";
}

class HlpMap : public ::testing::Test {
protected:
    // Straight from Halibut, with its empty map.
    THelpFile sample = THelpFile::Load(SAMPLE_HLP);
    // Each test gets its own fixture object, and with it a newly loaded sample and its own
    // directory.
    zemtar_test::TTempDir dir;
};

TEST_F(HlpMap, WrittenMapReadsBackFromTheFileAndLeadsToTheNamedTopics)
{
    ASSERT_TRUE(sample.ContextMap().empty());
    // The table is out of order on purpose: 10, 4000000000, 7 must come back ascending as 7, 10,
    // 4000000000. The large number does not fit a signed 32-bit integer, and SECOND_TOPIC must
    // resolve to the same topic as Second_Topic, so case does not matter.
    auto entries = hlpmap::ResolveTable(sample, Table("10 first\n4000000000 SECOND_TOPIC\n7 third.2\n"));
    std::string file = dir / "OUT.HLP";
    zemtar_test::WriteBytes(file, sample.WithContextMap(entries).Bytes());

    THelpFile written = THelpFile::Load(file);
    std::vector<TMapEntry> expected{
        {7, *sample.TopicOfContext("third.2")},
        {10, *sample.TopicOfContext("first")},
        {4000000000u, *sample.TopicOfContext("Second_Topic")},
    };
    EXPECT_EQ(written.ContextMap(), expected);
    EXPECT_EQ(TitleOf(written, 7), "Chapter 3: Third topic");
    EXPECT_EQ(TitleOf(written, 10), "Chapter 1: First topic");
    EXPECT_EQ(TitleOf(written, 4000000000u), "Chapter 2: Second topic");
    // The check returns its complaints as a list of strings; an empty list means that the written
    // file agrees with the expected entries.
    EXPECT_EQ(hlpmap::CheckWrittenMap(sample, written, expected), std::vector<std::string>{});
    EXPECT_EQ(written.Title(), "Sample Help");
}

TEST_F(HlpMap, AMapReplacesTheOneBeforeWhetherItFitsInItsPlaceOrNot)
{
    auto three = hlpmap::ResolveTable(sample, Table("1 first\n2 Second_Topic\n3 third.2\n"));
    THelpFile grown = sample.WithContextMap(three);
    // The sample's map is empty, so three entries need more room than it has and the file must
    // grow.
    EXPECT_GT(grown.Bytes().size(), sample.Bytes().size());

    // A smaller map fits where the larger one was: the file keeps its size.
    std::vector<TMapEntry> one{{99, three[1].TopicOffset}};
    THelpFile shrunk = grown.WithContextMap(one);
    EXPECT_EQ(shrunk.ContextMap(), one);
    EXPECT_EQ(shrunk.Bytes().size(), grown.Bytes().size());
    // The file compared against is the one the map was put into, here the grown one.
    EXPECT_EQ(hlpmap::CheckWrittenMap(grown, shrunk, one), std::vector<std::string>{});

    // An empty list of entries is valid too, and clears the map.
    EXPECT_TRUE(shrunk.WithContextMap({}).ContextMap().empty());
    // Mapping again from Halibut's file gives the same bytes: the build is repeatable.
    EXPECT_EQ(sample.WithContextMap(three).Bytes(), grown.Bytes());
}

TEST_F(HlpMap, CheckOfAWrittenFileFindsAWrongMap)
{
    auto entries = hlpmap::ResolveTable(sample, Table("1 first\n2 third.2\n"));
    // Only the first of the two entries is written, so number 2 is missing, which must give
    // exactly one complaint.
    THelpFile wrong = sample.WithContextMap({entries[0]});
    EXPECT_EQ(hlpmap::CheckWrittenMap(sample, wrong, entries).size(), 1u);
    // A topic offset that no topic has.
    THelpFile nowhere = sample.WithContextMap({{1, 12345}});
    // Here the written map equals the expected entries, so the single complaint can only come from
    // the offset itself.
    EXPECT_EQ(hlpmap::CheckWrittenMap(sample, nowhere, {{1, 12345}}).size(), 1u);
}

TEST_F(HlpMap, ATopicTheHelpFileLacksNamesItsTableLine)
{
    try {
        hlpmap::ResolveTable(sample, Table("# numbers\n1 first\n2 fourth\n"));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "line 3: the help file has no topic \"fourth\"");
    }
}

TEST(HlpMapTable, ReadsNumbersAndTopicsSkippingCommentsAndBlankLines)
{
    auto table = Table("# a comment\n\n  12   first  \r\n\t4294967295 a.b_C9\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Number, 12u);
    EXPECT_EQ(table[0].Topic, "first");
    EXPECT_EQ(table[0].Line, 3);
    EXPECT_EQ(table[1].Number, 4294967295u);
    EXPECT_EQ(table[1].Topic, "a.b_C9");
}

TEST(HlpMapTable, MalformedLinesAreRejectedWithTheirLineNumber)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"301\n", "line 1: expected a context number and a topic name"},
        {"301 width extra\n", "line 1: expected a context number and a topic name"},
        {"#\nx301 width\n", "line 2: \"x301\" is no context number"},
        {"-1 width\n", "line 1: \"-1\" is no context number"},
        {"4294967296 width\n", "line 1: context number 4294967296 is too large"},
        {"301 wi-dth\n", "line 1: context name \"wi-dth\" holds a character other than a letter, a digit, '_' or '.'"},
        {"301 width\n401 height\n301 other\n", "line 3: context number 301 is given twice"},
    };
    for (const Case& c : cases) {
        try {
            Table(c.text);
            // Unlike FAIL, this does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.text;
        }
    }
}

TEST_F(HlpMap, DamagedFilesAreRejected)
{
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
    };
    // Each lambda captures nothing, so it converts to the plain function pointer. Setting byte 7,
    // the top byte of the directory's offset, to 0x7F makes that offset at least 0x7F000000, far
    // beyond the end of the sample.
    const Case cases[] = {
        {"no help file", [](std::vector<std::uint8_t>& b) { b[0] ^= 0xFF; }},
        {"cut short", [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }},
        {"cut short, with a header to match",
         [](std::vector<std::uint8_t>& b) {
             b.resize(b.size() / 2);
             // Stores the new length in bytes 12 to 15, lowest byte first: a length of 0x1234
             // becomes 34 12 00 00. With the length in the header agreeing, the cut must be
             // noticed from the contents.
             for (int i = 0; i < 4; ++i)
                 b[12 + i] = static_cast<std::uint8_t>(b.size() >> (8 * i));
         }},
        {"directory past the end", [](std::vector<std::uint8_t>& b) { b[7] = 0x7F; }},
        {"directory not a B+ tree",
         [](std::vector<std::uint8_t>& b) {
             // Reads the directory's offset from bytes 4 to 7, lowest byte first. The top byte is
             // widened before its shift, so it cannot run into the sign bit of an int.
             std::size_t directory = b[4] | b[5] << 8 | b[6] << 16 | std::size_t{b[7]} << 24;
             b[directory + 9] ^= 0xFF;
         }},
        {"empty", [](std::vector<std::uint8_t>& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from adding to the next.
        std::vector<std::uint8_t> bytes = sample.Bytes();
        c.damage(bytes);
        EXPECT_THROW(THelpFile{bytes}, TFormatError) << c.what;
    }
}

// The tool as the build runs it: it replaces its target only with a file
// that passed its own check.
TEST_F(HlpMap, ToolWritesOnlyAFileThatHoldsTheTable)
{
    std::string good = dir / "good.txt", bad = dir / "bad.txt", out = dir / "OUT.HLP";
    zemtar_test::WriteBytes(good, std::string("1 first\n3 third.2\n"));
    zemtar_test::WriteBytes(bad, std::string("1 first\n2 missing\n"));
    // Runs the tool through the shell with its output discarded and returns its exit code, or -1
    // when it did not exit normally. Callers quote the paths themselves.
    auto run = [](const std::string& args) {
        std::string command = std::string("\"") + HLPMAP_EXECUTABLE + "\" " + args + " >/dev/null 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string sampleFile = std::string("\"") + SAMPLE_HLP + "\"";

    // One unknown topic fails the whole run, although the table's first line is good, and no
    // target appears.
    EXPECT_EQ(run("map \"" + bad + "\" " + sampleFile + " \"" + out + "\""), 1);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(run("map \"" + good + "\" " + sampleFile + " \"" + out + "\""), 0);
    EXPECT_EQ(THelpFile::Load(out).ContextMap().size(), 2u);
    EXPECT_EQ(run("check \"" + good + "\" \"" + out + "\""), 0);
    // The sample still has its empty map, so checking it against the table must fail.
    EXPECT_EQ(run("check \"" + good + "\" " + sampleFile), 1);
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    // Missing arguments give 2, apart from the 1 of a table or check that fails.
    EXPECT_EQ(run("map \"" + good + "\""), 2);
}

} // namespace
