#include "vcl/IniFile.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "PlatformFiles.h"

namespace {

using zemtar_test::ReadBytes;
using platform_test::ReadLines;
using zemtar_test::TTempDir;
using zemtar_test::WriteBytes;

// No case has this as its parsed value, so getting it back means that the text was rejected.
constexpr std::int32_t Def = -77;

struct IntCase {
    const char* Text;
    std::int32_t Expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the text of a failing case instead
// of the struct's raw bytes.
void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }

class StrToIntDefCases : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntDefCases, ReadsWholeNumbers) { EXPECT_EQ(vcl::StrToIntDef(GetParam().Text, Def), GetParam().Expected); }

// Hexadecimal covers all 32 bits and wraps to signed, so "$FFFFFFFF" is -1 and "-$FFFFFFFF"
// negates that to 1, while decimal 2147483648 is out of range. Leading spaces are skipped, but a
// leading tab or a trailing space makes the text no number.
INSTANTIATE_TEST_SUITE_P(Table, StrToIntDefCases,
                         ::testing::Values(
                             // Decimal.
                             IntCase{"0", 0}, IntCase{"32", 32}, IntCase{"+32", 32}, IntCase{"-32", -32},
                             IntCase{"007", 7}, IntCase{"  12", 12}, IntCase{"2147483647", 2147483647},
                             IntCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                             IntCase{"2147483648", Def}, IntCase{"-2147483649", Def},
                             IntCase{"99999999999999999999", Def},
                             // Hexadecimal, behind "$" or "0x".
                             IntCase{"$20", 32}, IntCase{"0x20", 32}, IntCase{"0X20", 32}, IntCase{"$aBcD", 0xABCD},
                             IntCase{"$7FFFFFFF", 2147483647}, IntCase{"$FFFFFFFF", -1}, IntCase{"0xffffffff", -1},
                             IntCase{"$80000000", std::numeric_limits<std::int32_t>::min()}, IntCase{"$100000000", Def},
                             IntCase{"$0000000001", 1}, IntCase{"-$10", -16}, IntCase{"+$10", 16},
                             IntCase{"-$FFFFFFFF", 1}, IntCase{"  $10", 16},
                             // "0x" only counts as the very first two characters.
                             IntCase{" 0x20", Def}, IntCase{"-0x20", Def},
                             // Not a number.
                             IntCase{"", Def}, IntCase{" ", Def}, IntCase{"abc", Def}, IntCase{"12abc", Def},
                             IntCase{"12 ", Def}, IntCase{"1 2", Def}, IntCase{"\t12", Def}, IntCase{"$", Def},
                             IntCase{"0x", Def}, IntCase{"+", Def}, IntCase{"-", Def}, IntCase{"+-1", Def},
                             IntCase{"$-1", Def}, IntCase{"$G", Def}, IntCase{"20h", Def}, IntCase{"1.5", Def},
                             IntCase{"1e3", Def}));

class IniFile : public ::testing::Test {
protected:
    TTempDir dir_;
    // Built from dir_, which must therefore stay declared before it.
    std::string file_ = dir_ / "ZEMTAR.INI";
};

TEST_F(IniFile, ReadsFallBackToTheirDefaults)
{
    // A file that does not exist is no error: each read returns the default it was given.
    const vcl::TIniFile missing(dir_ / "none.ini");
    EXPECT_EQ(missing.ReadString("Zemtar", "Left", "d"), "d");
    EXPECT_EQ(missing.ReadInteger("Zemtar", "Left", -1), -1);
    EXPECT_TRUE(missing.ReadBool("Zemtar", "ShowHints", true));
    EXPECT_FALSE(missing.ReadBool("Zemtar", "TextMarks", false));

    WriteBytes(file_,
               "[Zemtar]\nLeft=0x20\nTop=12abc\nEmpty=\nBlanks=  12  \nOn=-5\nOff=0\nJunk=yes\n"
               "Quoted= \"32\" \nQuotedBlanks=\"12 \"\n");
    const vcl::TIniFile ini(file_);
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Left", -1), 32);
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Quoted", -1), 32);
    EXPECT_EQ(ini.ReadInteger("Zemtar", "QuotedBlanks", -1), -1) << "a blank inside the quotes is no digit";
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Top", -1), -1);
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Empty", -1), -1);
    // The key is there, so its empty text is returned and not "d"; read as an integer, the same
    // text is no number and gives the default.
    EXPECT_EQ(ini.ReadString("Zemtar", "Empty", "d"), "");
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Blanks", -1), 12);
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Missing", 9), 9);
    // A bool is read as a number, where anything but zero is true, so -5 is true. "yes" is no
    // number, so the default decides, which is why Junk is read with both.
    EXPECT_TRUE(ini.ReadBool("Zemtar", "On", false));
    EXPECT_FALSE(ini.ReadBool("Zemtar", "Off", true));
    EXPECT_TRUE(ini.ReadBool("Zemtar", "Junk", true));
    EXPECT_FALSE(ini.ReadBool("Zemtar", "Junk", false));
}

TEST_F(IniFile, WrittenIntegersReadBack)
{
    vcl::TIniFile ini(file_);
    ini.WriteInteger("Zemtar", "Left", -1);
    ini.WriteInteger("Zemtar", "Top", std::numeric_limits<std::int32_t>::min());
    ini.WriteString("Zemtar", "Name", "x y");
    // The first write creates the file and its section; later keys follow in the order they were
    // written.
    EXPECT_EQ(ReadLines(file_), "[Zemtar]\nLeft=-1\nTop=-2147483648\nName=x y\n");
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Top", 0), std::numeric_limits<std::int32_t>::min());

    // Nothing is cached: a change made behind the object's back is seen.
    WriteBytes(file_, "[Zemtar]\nLeft=5\n");
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Left", 0), 5);
}

// FormCreate's way: one reading for every value, then Exit's three values as
// one write.
TEST_F(IniFile, OneReadingServesEveryReadUntilItEnds)
{
    WriteBytes(file_, "[Zemtar]\nLeft=0x20\nTop=7\nShowHints=0\n");
    vcl::TIniFile ini(file_);
    ini.BeginRead();
#if !defined(_WIN32)
    // A change made meanwhile is not seen. (On Windows the system's cache
    // answers each read, while the reading holds off the library's writers.)
    WriteBytes(file_, "[Zemtar]\nLeft=1\nTop=2\n");
#endif
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Left", -1), 32);
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Top", -1), 7);
    EXPECT_FALSE(ini.ReadBool("Zemtar", "ShowHints", true));
    EXPECT_FALSE(ini.ReadBool("Zemtar", "TextMarks", false));
    ini.EndRead();
    WriteBytes(file_, "[Zemtar]\nLeft=1\nTop=2\n");
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Left", -1), 1) << "after EndRead the file is read again";

    vcl::TIniFile none(dir_ / "none.ini");
    none.BeginRead();
    EXPECT_EQ(none.ReadInteger("Zemtar", "Left", -1), -1);
    EXPECT_TRUE(none.ReadBool("Zemtar", "ShowHints", true));
    none.EndRead();

    ini.WriteIntegers("Zemtar", {{"Left", 12}, {"Top", -3}, {"ShowHints", 1}});
    EXPECT_EQ(ReadLines(file_), "[Zemtar]\nLeft=12\nTop=-3\nShowHints=1\n");
}

// Two threads leave with Exit over and over while a third opens: every
// reading finds the Left and Top of one writer. (The processes of two hosts:
// ProfileFile.TwoProcessesWritingAPlaceNeverMixIt, on Linux.)
TEST_F(IniFile, WritersAndReadingsOfOnePlaceNeverMixIt)
{
    vcl::TIniFile(file_).WriteIntegers("Zemtar", {{"Left", 0}, {"Top", 0}});
    constexpr int Writes = 60, Readings = 120;
    std::atomic<int> mixed{0}, failed{0};
    auto writer = [&](int id) {
        vcl::TIniFile ini(file_);
        for (int i = 0; i < Writes; ++i) {
            try {
                ini.WriteIntegers("Zemtar", {{"Left", id * 1000 + i}, {"Top", id * 1000 + i}, {"ShowHints", 1}});
            } catch (const vcl::Exception&) {
                ++failed;
            }
        }
    };
    std::thread first(writer, 1), second(writer, 2);
    vcl::TIniFile ini(file_);
    for (int i = 0; i < Readings; ++i) {
        ini.BeginRead();
        const std::int32_t left = ini.ReadInteger("Zemtar", "Left", -1), top = ini.ReadInteger("Zemtar", "Top", -2);
        ini.EndRead();
        mixed += left != top ? 1 : 0;
    }
    first.join();
    second.join();
    EXPECT_EQ(mixed, 0) << "readings of " << Readings << " that mixed two places";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(ini.ReadInteger("Zemtar", "Left", -1), ini.ReadInteger("Zemtar", "Top", -2));
}

TEST_F(IniFile, FailedWriteRaisesWithTheFileName)
{
    std::filesystem::create_directory(file_);
    vcl::TIniFile ini(file_);
    try {
        ini.WriteInteger("Zemtar", "Left", 1);
        FAIL() << "no exception";
    } catch (const vcl::EIniFileException& error) {
        EXPECT_EQ(error.Message, "Unable to write to " + file_);
        EXPECT_STREQ(error.what(), ("Unable to write to " + file_).c_str());
    }
    EXPECT_THROW(ini.WriteString("Zemtar", "Left", "1"), vcl::Exception);
    try {
        ini.WriteIntegers("Zemtar", {{"Left", 1}, {"Top", 2}});
        FAIL() << "no exception";
    } catch (const vcl::EIniFileException& error) {
        EXPECT_EQ(error.Message, "Unable to write to " + file_);
    }
}

} // namespace
