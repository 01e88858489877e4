#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "IniTextCases.h"
#include "PlatformFiles.h"
#include "support/FileLockHolder.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ReadCase;
using platform_test::ReadCases;
using platform_test::WriteCase;
using platform_test::WriteCases;
using zemtar_test::ReadBytes;
using platform_test::RunningAsRoot;
using zemtar_test::TTempDir;
using zemtar_test::WriteBytes;

constexpr const char* Untouched = "untouched";

struct stat StatusOf(const std::string& file)
{
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        ADD_FAILURE() << "cannot stat " << file;
    return status;
}

class ProfileFile : public ::testing::Test {
protected:
    // The value read, or nullopt when the read failed; a failed read must not
    // touch the caller's value.
    std::optional<std::string> Read(std::string_view section, std::string_view key)
    {
        std::string value = Untouched;
        if (platform::ReadProfileString(section, key, file_, value))
            return value;
        EXPECT_EQ(value, Untouched);
        return std::nullopt;
    }

    // Only the file itself may be left in the directory.
    void ExpectNoStrayFiles()
    {
        for (const auto& entry : fs::directory_iterator(dir_.Path()))
            EXPECT_EQ(entry.path().string(), file_) << "stray file";
    }

    TTempDir dir_;
    std::string file_ = dir_ / "ZEMTAR.INI";
};

class ProfileFileRead : public ProfileFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileFileRead, FindsTheValue)
{
    const ReadCase& c = GetParam();
    WriteBytes(file_, c.Contents);
    EXPECT_EQ(Read(c.Section, c.Key), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileRead, ::testing::ValuesIn(ReadCases),
                         [](const auto& info) { return info.param.Name; });

TEST_F(ProfileFile, ReadCutsValuesTo255Characters)
{
    const std::string exact(255, 'a');
    const std::string longer = std::string(255, 'b') + "cdef";
    WriteBytes(file_, "[Zemtar]\nExact=" + exact + "\nLonger=" + longer + "   \n");
    EXPECT_EQ(Read("Zemtar", "Exact"), exact);
    EXPECT_EQ(Read("Zemtar", "Longer"), std::string(255, 'b'));
}

TEST_F(ProfileFile, ReadFailsWithoutAReadableFile)
{
    EXPECT_EQ(Read("Zemtar", "Left"), std::nullopt) << "missing file";
    fs::create_directory(file_);
    EXPECT_EQ(Read("Zemtar", "Left"), std::nullopt) << "directory in place of the file";
}

TEST_F(ProfileFile, ReadFailsOnAFileWithoutReadPermission)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads files regardless of their permissions";
    WriteBytes(file_, "[Zemtar]\nLeft=5\n");
    fs::permissions(file_, fs::perms::none);
    EXPECT_EQ(Read("Zemtar", "Left"), std::nullopt);
}

class ProfileFileWrite : public ProfileFile, public ::testing::WithParamInterface<WriteCase> {};

// Every case writes Top=7 into [Zemtar].
TEST_P(ProfileFileWrite, ChangesOnlyWhatItMust)
{
    const WriteCase& c = GetParam();
    WriteBytes(file_, c.Before);
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Top", "7", file_));
    EXPECT_EQ(ReadBytes(file_), c.After);
    EXPECT_EQ(Read("Zemtar", "Top"), "7");
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileWrite, ::testing::ValuesIn(WriteCases),
                         [](const auto& info) { return info.param.Name; });

TEST_F(ProfileFile, WriteCreatesAMissingFileAsAnyNewFile)
{
    const mode_t mask = umask(022);
    const bool written = platform::WriteProfileString("Zemtar", "Left", "-1", file_);
    umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadBytes(file_), "[Zemtar]\nLeft=-1\n");
    EXPECT_EQ(fs::status(file_).permissions(), fs::perms(0644));
    ExpectNoStrayFiles();
}

TEST_F(ProfileFile, WriteKeepsPermissionBits)
{
    WriteBytes(file_, "[Zemtar]\nLeft=1\n");
    fs::permissions(file_, fs::perms(0604));
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Left", "2", file_));
    EXPECT_EQ(fs::status(file_).permissions(), fs::perms(0604));
    ExpectNoStrayFiles();
}

// ---- A write keeps the file what it was

// The file's extended attributes, its access list among them.
std::map<std::string, std::string> Attributes(const std::string& file)
{
    std::map<std::string, std::string> attributes;
    std::string names(65536, '\0');
    const ssize_t size = listxattr(file.c_str(), names.data(), names.size());
    for (std::size_t pos = 0; size > 0 && pos < static_cast<std::size_t>(size); pos = names.find('\0', pos) + 1) {
        const std::string name = names.c_str() + pos;
        std::string value(65536, '\0');
        const ssize_t length = getxattr(file.c_str(), name.c_str(), value.data(), value.size());
        attributes[name] = length < 0 ? "?" : value.substr(0, static_cast<std::size_t>(length));
    }
    return attributes;
}

// An access list that also lets the user nobody read the file, in the form
// the kernel takes it: a version, then tag, permissions and id of each entry.
std::string AccessListForNobody()
{
    std::string acl;
    auto put = [&acl](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    const std::uint32_t undefined = 0xFFFFFFFF;
    for (const auto& [tag, perm, id] :
         {std::tuple{0x01u, 6u, undefined}, std::tuple{0x02u, 4u, 65534u}, std::tuple{0x04u, 4u, undefined},
          std::tuple{0x10u, 4u, undefined}, std::tuple{0x20u, 0u, undefined}}) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return acl;
}

struct IdentityCase {
    const char* Name;
    bool NeedsRoot;
    // Makes the file what the case is about; false where this file system
    // cannot.
    std::function<bool(const std::string& file)> Prepare;
    // Whether only a write in place can keep it so: its inode must stay.
    bool InPlace;
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.Name; }

class ProfileFileIdentity : public ProfileFile, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(ProfileFileIdentity, WriteKeepsTheFileWhatItWas)
{
    const IdentityCase& c = GetParam();
    if (c.NeedsRoot && !RunningAsRoot())
        GTEST_SKIP() << "only root can give a file to another user or group";
    WriteBytes(file_, "[Zemtar]\nLeft=1\n");
    if (!c.Prepare(file_))
        GTEST_SKIP() << "this file system cannot hold the case";
    const struct stat before = StatusOf(file_);
    const auto attributes = Attributes(file_);

    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Left", "22", file_));
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Top", "7", file_));
    EXPECT_EQ(ReadBytes(file_), "[Zemtar]\nLeft=22\nTop=7\n");
    const struct stat after = StatusOf(file_);
    EXPECT_EQ(after.st_uid, before.st_uid) << "owner";
    EXPECT_EQ(after.st_gid, before.st_gid) << "group";
    EXPECT_EQ(after.st_mode, before.st_mode) << "mode";
    EXPECT_EQ(after.st_nlink, before.st_nlink) << "links";
    if (c.InPlace) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "not written in place";
    }
    EXPECT_EQ(Attributes(file_), attributes);
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(file_)) << "another name of the file: " << entry.path();
}

const IdentityCase IdentityCases[] = {
    {"Mode0604", false, [](const std::string& f) { return chmod(f.c_str(), 0604) == 0; }, false},
    {"SetGroupIdBit", false, [](const std::string& f) { return chmod(f.c_str(), 02660) == 0; }, false},
    {"HardLinkInTheSameDirectory", false,
     [](const std::string& f) { return link(f.c_str(), (fs::path(f).parent_path() / "OTHER.INI").c_str()) == 0; },
     true},
    {"ExtendedAttribute", false,
     [](const std::string& f) { return setxattr(f.c_str(), "user.zemtar", "kept", 4, 0) == 0; }, false},
    {"AccessList", false,
     [](const std::string& f) {
         const std::string acl = AccessListForNobody();
         return setxattr(f.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
     },
     false},
    {"OwnedByAnotherUser", true,
     [](const std::string& f) { return chown(f.c_str(), 65534, 65534) == 0 && chmod(f.c_str(), 0640) == 0; }, true},
    {"GroupOfAnotherUser", true, [](const std::string& f) { return chown(f.c_str(), 0, 65534) == 0; }, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileIdentity, ::testing::ValuesIn(IdentityCases),
                         [](const auto& info) { return info.param.Name; });

TEST_F(ProfileFile, WriteThroughASymbolicLinkUpdatesItsTarget)
{
    const std::string target = dir_ / "real.ini";
    WriteBytes(target, "[Zemtar]\nLeft=1\n");
    fs::create_symlink(target, file_);
    ASSERT_TRUE(platform::WriteProfileString("Zemtar", "Left", "2", file_));
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(ReadBytes(target), "[Zemtar]\nLeft=2\n");
}

// A write that cannot be carried out leaves whatever was there alone.
TEST_F(ProfileFile, WriteFailsWhenThePlaceCannotHoldTheFile)
{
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

TEST_F(ProfileFile, WriteRefusesNamesAndValuesThatWouldNotReadBack)
{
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

// Windows writes a profile file in place, so a file that may be written is
// written even where no file may be made beside it; a missing one cannot be.
TEST_F(ProfileFile, WriteInAReadOnlyDirectoryGoesInPlace)
{
    WriteBytes(file_, "[Zemtar]\nLeft=1\n");
    fs::permissions(file_, fs::perms(0640));
    const struct stat before = StatusOf(file_);
    fs::permissions(dir_.Path(), fs::perms(0555));
    const bool written = platform::WriteProfileString("Zemtar", "Left", "2", file_);
    const bool created = platform::WriteProfileString("Zemtar", "Left", "2", dir_ / "NEW.INI");
    fs::permissions(dir_.Path(), fs::perms(0755));
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadBytes(file_), "[Zemtar]\nLeft=2\n");
    EXPECT_EQ(fs::status(file_).permissions(), fs::perms(0640));
    // Root may make files in a read-only directory, and so replaces the file.
    if (!RunningAsRoot()) {
        EXPECT_EQ(StatusOf(file_).st_ino, before.st_ino) << "not written in place";
        EXPECT_FALSE(created);
    }
    if (!created)
        ExpectNoStrayFiles();
}

TEST_F(ProfileFile, WriteFailsOnAFileWithoutReadPermission)
{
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
TEST_F(ProfileFile, WriteThatBreaksOffLeavesTheOldFileWhole)
{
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

// How a child process that ran check ended: its exit status, or 128 and the
// signal that ended it.
int InChild(const std::function<int()>& check)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(check());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct SizeLimitCase {
    const char* Name;
    bool HardLink; // so that the write goes in place
    bool Exists;
    bool Fits; // the limit is the new file's size, or one byte less
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) { *os << c.Name; }

class ProfileFileSizeLimit : public ProfileFile, public ::testing::WithParamInterface<SizeLimitCase> {};

// The host keeps SIGXFSZ's default action, which ends the process: the write
// must fail before it would pass the limit, and leave the old file whole.
TEST_P(ProfileFileSizeLimit, AWritePastItFailsAndTheHostLives)
{
    const SizeLimitCase& c = GetParam();
    const std::string before = "[Zemtar]\nLeft=1\nPadding=" + std::string(8000, 'p') + "\n";
    const std::string after =
        c.Exists ? "[Zemtar]\nLeft=100\nPadding=" + std::string(8000, 'p') + "\n" : "[Zemtar]\nLeft=100\n";
    if (c.Exists)
        WriteBytes(file_, before);
    if (c.HardLink)
        fs::create_hard_link(file_, dir_ / "OTHER.INI");
    const std::string file = file_;
    const rlim_t limit = after.size() - (c.Fits ? 0 : 1);
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit small{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            return 10;
        const bool written = platform::WriteProfileString("Zemtar", "Left", "100", file);
        sigset_t mask, pending;
        if (sigprocmask(SIG_BLOCK, nullptr, &mask) != 0 || sigismember(&mask, SIGXFSZ) || sigpending(&pending) != 0 ||
            sigismember(&pending, SIGXFSZ))
            return 11;
        return written ? 1 : 0;
    });
    ASSERT_NE(status, 128 + SIGXFSZ) << "the host died of SIGXFSZ";
    ASSERT_LT(status, 10) << "SIGXFSZ left blocked or pending (" << status << ")";
    EXPECT_EQ(status, c.Fits ? 1 : 0) << "written";
    if (c.Fits)
        EXPECT_EQ(ReadBytes(file_), after);
    else if (c.Exists)
        EXPECT_EQ(ReadBytes(file_), before);
    else
        EXPECT_FALSE(fs::exists(file_));
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
        EXPECT_TRUE(entry.path() == file_ || entry.path() == dir_ / "OTHER.INI") << "stray file " << entry.path();
}

const SizeLimitCase SizeLimitCases[] = {
    {"ReplacedJustOver", false, true, false}, {"ReplacedJustFits", false, true, true},
    {"InPlaceJustOver", true, true, false},   {"InPlaceJustFits", true, true, true},
    {"NewFileJustOver", false, false, false}, {"NewFileJustFits", false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileSizeLimit, ::testing::ValuesIn(SizeLimitCases),
                         [](const auto& info) { return info.param.Name; });

// ---- Others at the same time

// Child processes that each run one job, all let go at the same moment by
// the closing of a pipe; how many of them failed.
int RunTogether(const std::vector<std::function<bool()>>& jobs)
{
    int gun[2];
    if (pipe(gun) != 0)
        return -1;
    std::vector<pid_t> children;
    for (const auto& job : jobs) {
        const pid_t child = fork();
        if (child == 0) {
            close(gun[1]);
            char c;
            while (read(gun[0], &c, 1) < 0 && errno == EINTR)
                ;
            _exit(job() ? 0 : 1);
        }
        children.push_back(child);
    }
    close(gun[0]);
    close(gun[1]);
    int failed = 0;
    for (const pid_t child : children) {
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    return failed;
}

// Two hosts whose users leave with Exit at the same moment: each writes what
// Exit writes, then a line of its own. Every line of both must be there, and
// every line the file had before.
TEST_F(ProfileFile, TwoProcessesLeavingTogetherLoseNoLine)
{
    const std::string file = file_;
    auto leave = [file](const std::string& id) {
        return [file, id] {
            for (const char* key : {"Left", "Top", "ShowHints"})
                if (!platform::WriteProfileString("Zemtar", key, id, file))
                    return false;
            return platform::WriteProfileString("Zemtar", "Writer" + id, "1", file);
        };
    };
    constexpr int Rounds = 200;
    int roundsWithALoss = 0;
    for (int round = 0; round < Rounds; ++round) {
        // The first Exit ever, which makes the file, and a later one.
        const bool fresh = round % 2 == 0;
        fs::remove(file_);
        if (!fresh)
            WriteBytes(file_, "[Zemtar]\nTextMarks=1\n");
        ASSERT_EQ(RunTogether({leave("1"), leave("2")}), 0) << "round " << round;
        bool lost = false;
        for (const char* key : {"Left", "Top", "ShowHints", "Writer1", "Writer2"})
            lost = lost || !Read("Zemtar", key);
        lost = lost || (!fresh && Read("Zemtar", "TextMarks") != "1");
        roundsWithALoss += lost ? 1 : 0;
        ExpectNoStrayFiles();
    }
    EXPECT_EQ(roundsWithALoss, 0) << "rounds of " << Rounds << " that lost a line";
}

// Several values as one write: each lands where a write of it alone would
// put it, and one that would not read back stops them all.
TEST_F(ProfileFile, SeveralValuesGoInAsOneWrite)
{
    const platform::TProfileEntry exit[] = {{"Left", "12"}, {"Top", "-3"}, {"ShowHints", "1"}};
    ASSERT_TRUE(platform::WriteProfileStrings("Zemtar", exit, file_));
    EXPECT_EQ(ReadBytes(file_), "[Zemtar]\nLeft=12\nTop=-3\nShowHints=1\n");

    WriteBytes(file_, "[Zemtar]\r\nTop=5\r\nTextMarks=1\r\n\r\n[Other]\r\nLeft=1\r\n");
    ASSERT_TRUE(platform::WriteProfileStrings("Zemtar", exit, file_));
    EXPECT_EQ(ReadBytes(file_),
              "[Zemtar]\r\nTop=-3\r\nTextMarks=1\r\nLeft=12\r\nShowHints=1\r\n\r\n[Other]\r\nLeft=1\r\n");

    const std::string before = ReadBytes(file_);
    const platform::TProfileEntry refused[] = {{"Left", "1"}, {"Top", "2\n3"}};
    EXPECT_FALSE(platform::WriteProfileStrings("Zemtar", refused, file_));
    EXPECT_EQ(ReadBytes(file_), before);
    ExpectNoStrayFiles();
}

// Another process holds the file's lock and never lets go.
double SecondsOf(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A reading of four values and a write of three cost one wait each (a few
// seconds), not one per value; the read gets the values all the same, the
// write fails whole and leaves the file as it was.
TEST_F(ProfileFile, ALockHeldByAnotherProcessCostsOneWaitPerReadingAndPerWrite)
{
    const std::string before = "[Zemtar]\nLeft=10\nTop=20\nShowHints=0\nTextMarks=1\n";
    WriteBytes(file_, before);
    zemtar_test::TFileLockHolder holder(file_);
    ASSERT_TRUE(holder.Held());
    std::vector<std::string> values;
    const double reading = SecondsOf([&] {
        const platform::TProfileSnapshot snapshot(file_);
        for (const char* key : {"TextMarks", "ShowHints", "Left", "Top"}) {
            std::string value;
            values.push_back(snapshot.Find("Zemtar", key, value) ? value : "missing");
        }
    });
    EXPECT_EQ(values, (std::vector<std::string>{"1", "0", "10", "20"}));
    const platform::TProfileEntry exit[] = {{"Left", "1"}, {"Top", "2"}, {"ShowHints", "1"}};
    bool written = true;
    const double writing = SecondsOf([&] { written = platform::WriteProfileStrings("Zemtar", exit, file_); });
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(file_), before);
    // One wait is five seconds; two would be ten.
    EXPECT_LT(reading, 8.0) << "seconds for one reading";
    EXPECT_LT(writing, 8.0) << "seconds for one write";
}

// Two hosts leave with Exit over and over, each writing its place as one
// write, while a third reads the file as an opening dialog does: every
// reading finds Left and Top of one writer, and so does the file at the end.
// With another link to the file each write goes in place.
TEST_F(ProfileFile, TwoProcessesWritingAPlaceNeverMixIt)
{
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "written in place" : "replaced");
        fs::remove_all(dir_.Path());
        fs::create_directory(dir_.Path());
        WriteBytes(file_, "[Zemtar]\nLeft=0\nTop=0\n");
        if (inPlace)
            fs::create_hard_link(file_, dir_ / "OTHER.INI");
        const std::string file = file_;
        constexpr int Writes = 150, Readings = 600;
        auto writer = [file](const std::string& id) {
            return [file, id] {
                for (int i = 0; i < Writes; ++i) {
                    const std::string value = id + std::to_string(i);
                    const platform::TProfileEntry place[] = {{"Left", value}, {"Top", value}, {"ShowHints", "1"}};
                    if (!platform::WriteProfileStrings("Zemtar", place, file))
                        return false;
                }
                return true;
            };
        };
        auto reader = [file] {
            for (int i = 0; i < Readings; ++i) {
                const platform::TProfileSnapshot snapshot(file);
                std::string left, top;
                if (!snapshot.Find("Zemtar", "Left", left) || !snapshot.Find("Zemtar", "Top", top) || left != top)
                    return false;
            }
            return true;
        };
        EXPECT_EQ(RunTogether({writer("1"), writer("2"), reader}), 0) << "processes that failed or saw a mixed place";
        EXPECT_EQ(Read("Zemtar", "Left"), Read("Zemtar", "Top"));
    }
}

// Another program appends to the file while the library writes it, holding
// the directory's lock as the library does. Whether the library replaces the
// file or (for a file with another link) writes it in place, no appended line
// goes missing.
TEST_F(ProfileFile, AProgramAppendingMeanwhileLosesNoLine)
{
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "written in place" : "replaced");
        fs::remove_all(dir_.Path());
        fs::create_directory(dir_.Path());
        WriteBytes(file_, "[Zemtar]\nLeft=0\n\n[Log]\n");
        if (inPlace)
            fs::create_hard_link(file_, dir_ / "OTHER.INI");
        const std::string file = file_, dir = dir_.Path().string();
        constexpr int Writes = 400, Lines = 2000;
        auto writer = [file] {
            for (int i = 1; i <= Writes; ++i)
                if (!platform::WriteProfileString("Zemtar", i % 2 ? "Left" : "Top", std::to_string(i), file))
                    return false;
            return true;
        };
        auto appender = [file, dir] {
            const int lock = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
            for (int i = 0; i < Lines; ++i) {
                if (flock(lock, LOCK_EX) != 0)
                    return false;
                const int fd = open(file.c_str(), O_WRONLY | O_APPEND);
                const std::string line = "Line" + std::to_string(i) + "=x\n";
                const bool ok = fd >= 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
                close(fd);
                flock(lock, LOCK_UN);
                if (!ok)
                    return false;
            }
            return true;
        };
        ASSERT_EQ(RunTogether({writer, appender}), 0);
        const std::string after = ReadBytes(file_);
        int lost = 0;
        for (int i = 0; i < Lines; ++i)
            lost += after.find("\nLine" + std::to_string(i) + "=x\n") == std::string::npos ? 1 : 0;
        EXPECT_EQ(lost, 0) << "appended lines of " << Lines << " lost";
        EXPECT_EQ(Read("Zemtar", "Left"), std::to_string(Writes - 1));
        EXPECT_EQ(Read("Zemtar", "Top"), std::to_string(Writes));
    }
}

// ---- Files that are hostile or broken

// Any bytes at all: a read finds a value or nothing, never more than 255
// characters and never a line break; a write then reads back.
TEST_F(ProfileFile, FilesOfRandomBytes)
{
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
TEST_F(ProfileFile, ATenMegabyteFile)
{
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
TEST_F(ProfileFile, ALineOf100000Characters)
{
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
    SmallDisk(const std::string& dir, const char* size) : dir_(dir)
    {
        fs::create_directory(dir_);
        mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                         (std::string("size=") + size + ",mode=0755").c_str()) == 0;
    }
    ~SmallDisk()
    {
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
TEST_F(ProfileFile, WriteOnAFullDiskLeavesTheOldFileWhole)
{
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

    // A file with another link is written in place: a value of the same
    // length needs no room, a longer one is refused before a byte changes.
    const std::string link = disk + "/OTHER.INI";
    fs::create_hard_link(file, link);
    EXPECT_FALSE(platform::WriteProfileString("Zemtar", "Left", std::string(8192, 'l'), file));
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(platform::WriteProfileString("Zemtar", "Left", "3", file));
    EXPECT_EQ(ReadBytes(link).substr(0, 16), "[Zemtar]\nLeft=3\n");
    expectOnly({file, ballast, filler, link});
    fs::remove(link);

    fs::remove(filler);
    fs::remove(ballast);
    EXPECT_TRUE(platform::WriteProfileString("Zemtar", "Left", "2", file));
    EXPECT_EQ(ReadBytes(file).substr(0, 16), "[Zemtar]\nLeft=2\n");
    expectOnly({file});
}

// Root reads and writes whatever the permissions say, so the tests above that
// take permissions away skip as root; these run the same checks as an
// ordinary user in a child process, and so do run where the tests run as root.
bool AsAnotherUser(const std::function<bool()>& check)
{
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

TEST_F(ProfileFile, PermissionsHoldForAnotherUserWhenRunAsRoot)
{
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

    // A file that may be written is written in place, in a directory that
    // may not be written as well as in one that may, and stays its owner's.
    auto writes = [file](const char* value) {
        return [file, value] { return platform::WriteProfileString("Zemtar", "Left", value, file); };
    };
    fs::permissions(file_, fs::perms(0666));
    EXPECT_TRUE(AsAnotherUser(writes("2"))) << "a read-only directory";
    EXPECT_EQ(ReadBytes(file_), "[Zemtar]\nLeft=2\n");
    ExpectNoStrayFiles();
    fs::permissions(dir_.Path(), fs::perms(0777));
    EXPECT_TRUE(AsAnotherUser(writes("3"))) << "a writable directory";
    EXPECT_EQ(ReadBytes(file_), "[Zemtar]\nLeft=3\n");
    EXPECT_EQ(StatusOf(file_).st_uid, 0u) << "the other user took the file over";
    EXPECT_EQ(fs::status(file_).permissions(), fs::perms(0666));
    ExpectNoStrayFiles();
    // In a directory that may be written, a file that may not is still left
    // alone, as Windows leaves a read-only profile file.
    fs::permissions(file_, fs::perms(0644));
    EXPECT_TRUE(AsAnotherUser(writeFails)) << "a file without write permission in a writable directory";
    EXPECT_EQ(ReadBytes(file_), "[Zemtar]\nLeft=3\n");
    ExpectNoStrayFiles();
}

TEST_F(ProfileFile, WriteFailsOnAReadOnlyFileSystem)
{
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
