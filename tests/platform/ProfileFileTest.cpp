#include "platform/ProfileFile.h"

#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ReadBytes;
using platform_test::RunningAsRoot;
using platform_test::TempDir;
using platform_test::WriteBytes;

constexpr const char* Untouched = "untouched";

class ProfileFile : public ::testing::Test {
protected:
    // The value read, or nullopt when the read failed; a failed read must not
    // touch the caller's value.
    std::optional<std::string> Read(std::string_view section, std::string_view key) {
        std::string value = Untouched;
        if (platform::ReadProfileString(section, key, file_, value))
            return value;
        EXPECT_EQ(value, Untouched);
        return std::nullopt;
    }

    // Only the file itself may be left in the directory.
    void ExpectNoStrayFiles() {
        for (const auto& entry : fs::directory_iterator(dir_.Path()))
            EXPECT_EQ(entry.path().string(), file_) << "stray file";
    }

    TempDir dir_;
    std::string file_ = dir_ / "ZEMTAR.INI";
};

struct ReadCase {
    const char* Name;
    std::string Contents;
    const char* Section;
    const char* Key;
    std::optional<std::string> Expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

class ProfileFileRead : public ProfileFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileFileRead, FindsTheValue) {
    const ReadCase& c = GetParam();
    WriteBytes(file_, c.Contents);
    EXPECT_EQ(Read(c.Section, c.Key), c.Expected);
}

const ReadCase ReadCases[] = {
    {"CaseOfNamesIgnored", "[ZeMtAr]\nLEFT=5\n", "zemtar", "left", "5"},
    {"CaseOfValueKept", "[Zemtar]\nLeft=AbC\n", "Zemtar", "Left", "AbC"},
    {"BlanksAroundNamesAndValue", "  [ Zemtar ]  \n \tLeft \t=  5 7 \t\n", "Zemtar", "Left", "5 7"},
    {"BlanksAroundQueryNames", "[Zemtar]\nLeft=5\n", " Zemtar ", " Left ", "5"},
    {"CrLfLines", "[Zemtar]\r\nLeft=5\r\nTop=6\r\n", "Zemtar", "Left", "5"},
    {"LoneCrLines", "[Other]\rLeft=1\r[Zemtar]\rLeft=5\rTop=6", "Zemtar", "Left", "5"},
    {"MixedLineEnds", "[Zemtar]\rLeft=5\r\n\nTop=6\n", "Zemtar", "Top", "6"},
    {"UnterminatedLastLine", "[Zemtar]\nLeft=5", "Zemtar", "Left", "5"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[Zemtar]\nLeft=5\n", "Zemtar", "Left", "5"},
    {"EmptyValue", "[Zemtar]\nLeft=\n", "Zemtar", "Left", ""},
    {"EqualsInsideValue", "[Zemtar]\nLeft=a=b\n", "Zemtar", "Left", "a=b"},
    {"NonAsciiBytesKept", "[Zemtar]\nName=\xE4\xF6\n", "Zemtar", "Name", "\xE4\xF6"},
    {"FirstDuplicateKeyWins", "[Zemtar]\nLeft=1\nleft=2\n", "Zemtar", "Left", "1"},
    {"FirstDuplicateSectionWins", "[Zemtar]\nLeft=1\n[zemtar]\nLeft=2\nTop=3\n", "Zemtar", "Left", "1"},
    {"LaterDuplicateSectionIgnored", "[Zemtar]\nLeft=1\n[zemtar]\nTop=3\n", "Zemtar", "Top", std::nullopt},
    {"KeysBeforeAnySectionBelongToNone", "Left=1\n[Zemtar]\nTop=2\n", "Zemtar", "Left", std::nullopt},
    {"KeyOfAnotherSection", "[Zemtar]\nTop=2\n[Other]\nLeft=1\n", "Zemtar", "Left", std::nullopt},
    {"MissingSection", "[Other]\nLeft=1\n", "Zemtar", "Left", std::nullopt},
    {"KeyIsNotAPrefix", "[Zemtar]\nLeftX=1\nLef=2\n", "Zemtar", "Left", std::nullopt},
    {"SectionIsNotAPrefix", "[ZemtarX]\nLeft=1\n", "Zemtar", "Left", std::nullopt},
    {"CommentLineIsNoKey", "[Zemtar]\n;Left=1\n", "Zemtar", "Left", std::nullopt},
    {"LineWithoutEqualsIsNoKey", "[Zemtar]\nLeft\n", "Zemtar", "Left", std::nullopt},
    {"EmptyFile", "", "Zemtar", "Left", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileRead, ::testing::ValuesIn(ReadCases),
                         [](const auto& info) { return info.param.Name; });

TEST_F(ProfileFile, ReadCutsValuesTo255Characters) {
    const std::string exact(255, 'a');
    const std::string longer = std::string(255, 'b') + "cdef";
    WriteBytes(file_, "[Zemtar]\nExact=" + exact + "\nLonger=" + longer + "   \n");
    EXPECT_EQ(Read("Zemtar", "Exact"), exact);
    EXPECT_EQ(Read("Zemtar", "Longer"), std::string(255, 'b'));
}

TEST_F(ProfileFile, ReadFailsWithoutAReadableFile) {
    EXPECT_EQ(Read("Zemtar", "Left"), std::nullopt) << "missing file";
    fs::create_directory(file_);
    EXPECT_EQ(Read("Zemtar", "Left"), std::nullopt) << "directory in place of the file";
}

TEST_F(ProfileFile, ReadFailsOnAFileWithoutReadPermission) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads files regardless of their permissions";
    WriteBytes(file_, "[Zemtar]\nLeft=5\n");
    fs::permissions(file_, fs::perms::none);
    EXPECT_EQ(Read("Zemtar", "Left"), std::nullopt);
}

struct WriteCase {
    const char* Name;
    std::string Before;
    std::string After;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.Name; }

class ProfileFileWrite : public ProfileFile, public ::testing::WithParamInterface<WriteCase> {};

// Every case writes Top=7 into [Zemtar].
TEST_P(ProfileFileWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    WriteBytes(file_, c.Before);
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Top", "7", file_));
    EXPECT_EQ(ReadBytes(file_), c.After);
    EXPECT_EQ(Read("Zemtar", "Top"), "7");
}

const WriteCase WriteCases[] = {
    {"RewritesTheValueInPlace",
     "\xEF\xBB\xBF; note\r\nTop=0\r\n[Other]\rTop=1\r[zemtar]\r\n  top = 5  \r\nLeft=2\n[Zemtar]\nTop=9",
     "\xEF\xBB\xBF; note\r\nTop=0\r\n[Other]\rTop=1\r[zemtar]\r\n  top = 7\r\nLeft=2\n[Zemtar]\nTop=9"},
    {"RewritesAnEmptyValue", "[Zemtar]\nTop=\nLeft=1\n", "[Zemtar]\nTop=7\nLeft=1\n"},
    {"RewritesOnlyTheFirstDuplicate", "[Zemtar]\nTop=1\nTop=1\n", "[Zemtar]\nTop=7\nTop=1\n"},
    {"AppendsKeyBehindLastFilledLineOfSection", "[Zemtar]\r\nLeft=1\r\n\r\n[Other]\r\nx=1\r\n",
     "[Zemtar]\r\nLeft=1\r\nTop=7\r\n\r\n[Other]\r\nx=1\r\n"},
    {"AppendsKeyToFirstOfDuplicateSections", "[Zemtar]\nLeft=1\n[Zemtar]\nTop=1\n",
     "[Zemtar]\nLeft=1\nTop=7\n[Zemtar]\nTop=1\n"},
    {"AppendsKeyBehindUnterminatedLastLine", "[Zemtar]\r\nLeft=1", "[Zemtar]\r\nLeft=1\r\nTop=7\r\n"},
    {"AppendsKeyToEmptySection", "[Zemtar]\n[Other]\n", "[Zemtar]\nTop=7\n[Other]\n"},
    {"AppendsSectionAtEnd", "[Other]\nx=1\n\n", "[Other]\nx=1\n\n[Zemtar]\nTop=7\n"},
    {"AppendsSectionBehindUnterminatedLastLine", "[Other]\rx=1", "[Other]\rx=1\r[Zemtar]\rTop=7\r"},
    // Found by fuzzing: the file's lone CR line end, put in front of the LF of
    // the blank line that follows, made one CR LF of them and lost that line.
    {"InsertedKeyKeepsTheBlankLineAfterIt", "\r[Zemtar]\nLeft=1\n\n[Other]\n",
     "\r[Zemtar]\nLeft=1\nTop=7\r\n\n[Other]\n"},
    {"KeysBeforeAnySectionAreNotRewritten", "Top=1\n", "Top=1\n[Zemtar]\nTop=7\n"},
    {"FillsAnEmptyFile", "", "[Zemtar]\nTop=7\n"},
    {"KeepsAByteOrderMarkAlone", "\xEF\xBB\xBF", "\xEF\xBB\xBF[Zemtar]\nTop=7\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileWrite, ::testing::ValuesIn(WriteCases),
                         [](const auto& info) { return info.param.Name; });

TEST_F(ProfileFile, WriteCreatesAMissingFileAsAnyNewFile) {
    const mode_t mask = umask(022);
    const bool written = platform::WriteProfileString("Zemtar", "Left", "-1", file_);
    umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadBytes(file_), "[Zemtar]\nLeft=-1\n");
    EXPECT_EQ(fs::status(file_).permissions(), fs::perms(0644));
    ExpectNoStrayFiles();
}

TEST_F(ProfileFile, WriteKeepsPermissionBits) {
    WriteBytes(file_, "[Zemtar]\nLeft=1\n");
    fs::permissions(file_, fs::perms(0604));
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Left", "2", file_));
    EXPECT_EQ(fs::status(file_).permissions(), fs::perms(0604));
    ExpectNoStrayFiles();
}

TEST_F(ProfileFile, WriteThroughASymbolicLinkUpdatesItsTarget) {
    const std::string target = dir_ / "real.ini";
    WriteBytes(target, "[Zemtar]\nLeft=1\n");
    fs::create_symlink(target, file_);
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Left", "2", file_));
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(ReadBytes(target), "[Zemtar]\nLeft=2\n");
}

// A write that cannot be carried out leaves whatever was there alone.
TEST_F(ProfileFile, WriteFailsWhenThePlaceCannotHoldTheFile) {
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", "1", dir_ / "missing/ZEMTAR.INI"));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));

    fs::create_directory(file_);
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", "1", file_));
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_TRUE(fs::is_empty(file_));
    ExpectNoStrayFiles();

    const std::string plain = dir_ / "plain";
    WriteBytes(plain, "x");
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", "1", plain + "/ZEMTAR.INI"));
    EXPECT_EQ(ReadBytes(plain), "x");
}

TEST_F(ProfileFile, WriteRefusesNamesAndValuesThatWouldNotReadBack) {
    const std::string before = "[Zemtar]\nLeft=1\n";
    WriteBytes(file_, before);
    EXPECT_FALSE(platform::WriteProfileString("Zem]tar", "Left", "2", file_));
    EXPECT_FALSE(platform::WriteProfileString("Zemtar\n", "Left", "2", file_));
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Le=ft", "2", file_));
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "[Left", "2", file_));
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", ";Left", "2", file_));
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", "2\r3", file_));
    EXPECT_EQ(ReadBytes(file_), before);
}

TEST_F(ProfileFile, WriteFailsInAReadOnlyDirectory) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root writes into read-only directories";
    const std::string before = "[Zemtar]\nLeft=1\n";
    WriteBytes(file_, before);
    fs::permissions(dir_.Path(), fs::perms(0555));
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", "2", file_));
    fs::permissions(dir_.Path(), fs::perms(0755));
    EXPECT_EQ(ReadBytes(file_), before);
    ExpectNoStrayFiles();
}

TEST_F(ProfileFile, WriteFailsOnAFileWithoutReadPermission) {
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads files regardless of their permissions";
    const std::string before = "[Zemtar]\nLeft=1\n";
    WriteBytes(file_, before);
    fs::permissions(file_, fs::perms::owner_write);
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", "2", file_));
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(file_), before);
}

// A disk that fills up in the middle of the write; the file size limit makes
// the write fail the same way.
TEST_F(ProfileFile, WriteThatBreaksOffLeavesTheOldFileWhole) {
    const std::string before = "[Zemtar]\nLeft=1\nPadding=" + std::string(64 * 1024, 'p') + "\n";
    WriteBytes(file_, before);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = platform::WriteProfileString("Zemtar", "Left", "2", file_);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(file_), before);
    ExpectNoStrayFiles();
}

// ---- Files that are hostile or broken

// Any bytes at all: a read finds a value or nothing, never more than 255
// characters and never a line break; a write then reads back.
TEST_F(ProfileFile, FilesOfRandomBytes) {
    std::mt19937_64 random(0x1B1);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string bytes(random() % 4096, '\0');
        // Mostly anything; now and then the characters that make lines,
        // sections and keys, so that some of them parse.
        const bool structured = round % 2 == 0;
        static const char kStructure[] = "[]=;\r\n \tZemtarLeftop0123";
        for (char& c : bytes)
            c = structured ? kStructure[random() % (sizeof kStructure - 1)] : static_cast<char>(random());
        WriteBytes(file_, bytes);
        for (const char* key : {"Left", "Top", "ShowHints", "TextMarks", ""}) {
            const std::optional<std::string> value = Read("Zemtar", key);
            if (value) {
                EXPECT_LE(value->size(), platform::ProfileValueMax);
                EXPECT_EQ(value->find_first_of("\r\n"), std::string::npos);
            }
        }
        ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Top", "7", file_));
        EXPECT_EQ(Read("Zemtar", "Top"), "7");
        ExpectNoStrayFiles();
    }
}

// Ten megabytes of other lines before and after the section.
TEST_F(ProfileFile, ATenMegabyteFile) {
    std::string filler;
    for (int i = 0; filler.size() < 5 * 1024 * 1024; ++i)
        filler += "key" + std::to_string(i) + "=" + std::string(60, 'v') + "\r\n";
    const std::string before = "[Other]\r\n" + filler + "[Zemtar]\r\nLeft=5\r\n[More]\r\n" + filler;
    ASSERT_GE(before.size(), 10u * 1024 * 1024);
    WriteBytes(file_, before);
    EXPECT_EQ(Read("Zemtar", "Left"), "5");
    EXPECT_EQ(Read("Other", "key70000"), std::string(60, 'v'));
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Top", "7", file_));
    const std::string after = ReadBytes(file_);
    const std::size_t at = before.find("Left=5\r\n") + 8;
    EXPECT_EQ(after, before.substr(0, at) + "Top=7\r\n" + before.substr(at));
    EXPECT_EQ(Read("Zemtar", "Top"), "7");
    ExpectNoStrayFiles();
}

// A line of 100 000 characters: as a value it is cut to 255 on reading, and
// whatever it is, a write of another key keeps it byte for byte.
TEST_F(ProfileFile, ALineOf100000Characters) {
    const std::string huge(100000, 'h');
    const std::string before = "; " + huge + "\n[Zemtar]\nLeft=" + huge + "\n" + huge + "\n[" + huge + "]\nx=1\n";
    WriteBytes(file_, before);
    EXPECT_EQ(Read("Zemtar", "Left"), std::string(255, 'h'));
    EXPECT_EQ(Read(huge, "x"), "1") << "a section name of 100 000 characters";
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Top", "7", file_));
    // Behind the last line of the section that is not blank: the long one.
    const std::size_t at = before.find("\n[" + huge) + 1;
    EXPECT_EQ(ReadBytes(file_), before.substr(0, at) + "Top=7\n" + before.substr(at));
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Left", "2", file_));
    EXPECT_EQ(Read("Zemtar", "Left"), "2");
    EXPECT_NE(ReadBytes(file_).find("; " + huge + "\n"), std::string::npos);
    ExpectNoStrayFiles();
}

// A small file system of its own, mounted for the test; tests that need one
// skip where mounting is not allowed.
class SmallDisk {
public:
    SmallDisk(const std::string& dir, const char* size) : dir_(dir) {
        fs::create_directory(dir_);
        mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                         (std::string("size=") + size + ",mode=0755").c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }

private:
    std::string dir_;
    bool mounted_ = false;
};

// A write that finds the disk full fails, leaves the old file whole and
// leaves no temporary file behind; once there is room again it succeeds.
TEST_F(ProfileFile, WriteOnAFullDiskLeavesTheOldFileWhole) {
    const std::string disk = dir_ / "disk";
    SmallDisk small(disk, "128k");
    if (!small.Mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const std::string file = disk + "/ZEMTAR.INI";
    const std::string before = "[Zemtar]\nLeft=1\nPadding=" + std::string(40 * 1024, 'p') + "\n";
    WriteBytes(file, before);
    auto fill = [](const std::string& name, std::size_t limit) {
        std::ofstream out(name, std::ios::binary);
        const std::string block(4096, 'f');
        for (std::size_t written = 0; written < limit && out.write(block.data(), block.size()); written += block.size())
            ;
    };
    auto expectOnly = [&](std::initializer_list<std::string> names) {
        for (const auto& entry : fs::directory_iterator(disk))
            EXPECT_NE(std::find(names.begin(), names.end(), entry.path().string()), names.end())
                << "stray file " << entry.path();
    };

    // Room for less than the new file, which goes beside the old one first.
    const std::string ballast = disk + "/ballast";
    fill(ballast, 60 * 1024);
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", "2", file));
    EXPECT_EQ(ReadBytes(file), before);
    expectOnly({file, ballast});

    // Not a byte left.
    const std::string filler = disk + "/filler";
    fill(filler, SIZE_MAX);
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Top", "7", file));
    EXPECT_EQ(ReadBytes(file), before);
    expectOnly({file, ballast, filler});

    fs::remove(filler);
    fs::remove(ballast);
    EXPECT_TRUE(platform::WriteProfileString("Zemtar", "Left", "2", file));
    EXPECT_EQ(ReadBytes(file).substr(0, 16), "[Zemtar]\nLeft=2\n");
    expectOnly({file});
}

// Root reads and writes whatever the permissions say, so the tests above that
// take permissions away skip as root; these run the same checks as an
// ordinary user in a child process, and so do run where the tests run as root.
bool AsAnotherUser(const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        const gid_t nogroup = 65534;
        const uid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nogroup) != 0 || setuid(nobody) != 0)
            _exit(3);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ProfileFile, PermissionsHoldForAnotherUserWhenRunAsRoot) {
    if (!RunningAsRoot())
        GTEST_SKIP() << "the tests above check permissions for this user";
    const std::string before = "[Zemtar]\nLeft=1\n";
    fs::permissions(dir_.Path(), fs::perms(0755));
    const std::string file = file_;
    auto readFails = [file] {
        std::string value = "untouched";
        return !platform::ReadProfileString("Zemtar", "Left", file, value) && value == "untouched";
    };
    auto writeFails = [file] { return !platform::WriteProfileString("Zemtar", "Left", "2", file); };

    WriteBytes(file_, before);
    fs::permissions(file_, fs::perms::none);
    EXPECT_TRUE(AsAnotherUser(readFails)) << "a file without read permission";
    EXPECT_TRUE(AsAnotherUser(writeFails)) << "a file without read or write permission";
    fs::permissions(file_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    EXPECT_TRUE(AsAnotherUser(writeFails)) << "a file without read permission";
    fs::permissions(file_, fs::perms(0644));
    EXPECT_TRUE(AsAnotherUser(writeFails)) << "a file without write permission";
    EXPECT_EQ(ReadBytes(file_), before);

    // A directory that may not be written: the file itself may be, but the
    // new file cannot be made beside it, so the write fails whole.
    fs::permissions(file_, fs::perms(0666));
    EXPECT_TRUE(AsAnotherUser(writeFails)) << "a read-only directory";
    EXPECT_EQ(ReadBytes(file_), before);
    ExpectNoStrayFiles();
    // In a directory that may be written, a file that may not is still left
    // alone, as Windows leaves a read-only profile file; once it may be
    // written, the other user's write goes through.
    fs::permissions(dir_.Path(), fs::perms(0777));
    fs::permissions(file_, fs::perms(0644));
    EXPECT_TRUE(AsAnotherUser(writeFails)) << "a file without write permission in a writable directory";
    EXPECT_EQ(ReadBytes(file_), before);
    ExpectNoStrayFiles();
    fs::permissions(file_, fs::perms(0666));
    EXPECT_TRUE(AsAnotherUser([file] { return platform::WriteProfileString("Zemtar", "Left", "2", file); }));
    EXPECT_EQ(ReadBytes(file_), "[Zemtar]\nLeft=2\n");
}

TEST_F(ProfileFile, WriteFailsOnAReadOnlyFileSystem) {
    const std::string disk = dir_ / "disk";
    SmallDisk small(disk, "64k");
    if (!small.Mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const std::string file = disk + "/ZEMTAR.INI";
    const std::string before = "[Zemtar]\nLeft=1\n";
    WriteBytes(file, before);
    ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    std::string value;
    EXPECT_TRUE(platform::ReadProfileString("Zemtar", "Left", file, value));
    EXPECT_EQ(value, "1");
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", "2", file));
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", "2", disk + "/NEW.INI"));
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_FALSE(fs::exists(disk + "/NEW.INI"));
}

} // namespace
