// The durable writer of profile files on Linux: locks, the file kept what it
// was, a rollback of a write in place, the file size limit. What the text
// becomes is IniText's.
#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace platform {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }
    int Get() const { return fd_; }
    bool Close()
    {
        if (fd_ < 0)
            return true;
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

// ---- Locking
//
// Whoever changes the file holds flock(2) on its directory, then on the file
// itself. The directory's lock is what makes the replacement by rename safe:
// a lock on the old file would not hold anyone off the new one. The file's
// own lock covers programs that lock the file and change it in place, and
// other names of the file in other directories. Readers share the file's
// lock, so that they never see a write in place half done.

// A lock held by someone who never lets go must not hang the host. A read
// waits at most this long, and so does a write, for all of its locks together.
constexpr auto LockPatience = std::chrono::seconds(5);

using TDeadline = std::chrono::steady_clock::time_point;

TDeadline LockDeadline() { return std::chrono::steady_clock::now() + LockPatience; }

enum class LockResult { Locked, Unsupported, TimedOut };

LockResult Lock(int fd, int operation, TDeadline deadline)
{
    for (;;) {
        if (flock(fd, operation | LOCK_NB) == 0)
            return LockResult::Locked;
        if (errno == EINTR)
            continue;
        // NFS refuses an exclusive lock on a descriptor open for reading only,
        // some file systems have no locks: the write goes on without.
        if (errno != EWOULDBLOCK)
            return LockResult::Unsupported;
        if (std::chrono::steady_clock::now() >= deadline)
            return LockResult::TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether path still names the file open as fd, once its lock is granted: a
// writer may have replaced it meanwhile.
bool StillNamed(const std::string& path, const struct stat& opened)
{
    struct stat now;
    return stat(path.c_str(), &now) == 0 && SameFile(now, opened);
}

// ---- Reading and writing whole files

bool ReadAll(int fd, std::string& contents)
{
    contents.clear();
    char buffer[16384];
    for (off_t offset = 0;;) {
        const ssize_t count = pread(fd, buffer, sizeof buffer, offset);
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
}

bool WriteAll(int fd, std::string_view data, off_t offset)
{
    while (!data.empty()) {
        const ssize_t count = pwrite(fd, data.data(), data.size(), offset);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
        offset += count;
    }
    return true;
}

// Opening never blocks, so that a pipe in the file's place is refused rather
// than waited on; anything but a plain file is refused.
int OpenPlainFile(const std::string& path, int access, struct stat& status)
{
    const int fd = open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A write past the process's file size limit would end the host with
// SIGXFSZ; it is refused before anything is written.
bool FitsFileSizeLimit(std::size_t size)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    return size <= limit.rlim_cur;
}

// Holds SIGXFSZ off this thread while the file is written, should the limit
// be met after all (it may be lowered meanwhile); the write then just fails
// with EFBIG, and a signal raised by it is taken back.
class FileSizeSignalHold {
public:
    FileSizeSignalHold()
    {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        sigset_t pending;
        sigemptyset(&pending);
        held_ = pthread_sigmask(SIG_BLOCK, &signal_, &saved_) == 0;
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
    }
    FileSizeSignalHold(const FileSizeSignalHold&) = delete;
    FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;
    ~FileSizeSignalHold()
    {
        if (!held_)
            return;
        sigset_t pending;
        sigemptyset(&pending);
        if (!wasPending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1) {
            const timespec now{0, 0};
            while (sigtimedwait(&signal_, nullptr, &now) < 0 && errno == EINTR)
                ;
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }

private:
    sigset_t signal_;
    sigset_t saved_;
    bool held_ = false;
    bool wasPending_ = false;
};

// The directory that holds path, as a name to open: what stands before its
// last "/", "." for a bare file name, "/" for one in the root.
std::string ContainingDirectory(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside path, made like any new file so that the umask applies;
// its name is set in tempName. -1 with errno set when none can be made.
int CreateTempBeside(const std::string& path, std::string& tempName)
{
    static std::atomic<unsigned> counter{0};
    const std::string directory = ContainingDirectory(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = directory + "/.profile-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes a rename durable; the file is already in place, so a failure here is
// not reported.
void SyncDirectoryOf(const std::string& path)
{
    FileDescriptor dir(open(ContainingDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        fsync(dir.Get());
}

std::vector<std::string> AttributeNames(int fd)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return {};
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue;
        std::vector<std::string> names;
        for (std::size_t pos = 0; got > 0 && pos < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', pos);
            names.push_back(list.substr(pos, end - pos));
            pos = end == std::string::npos ? list.size() : end + 1;
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    return {};
}

// Gives the new file the old one's group, extended attributes (its access
// list among them) and mode; false when any of them cannot be had.
bool TakeOverIdentity(int from, int to, const struct stat& old)
{
    struct stat status;
    if (fstat(to, &status) != 0)
        return false;
    if (status.st_gid != old.st_gid && fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0)
        return false;

    const std::vector<std::string> names = AttributeNames(from);
    for (const std::string& name : names) {
        std::string value;
        ssize_t size = fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size));
        size = fgetxattr(from, name.c_str(), value.data(), value.size());
        if (size < 0 || fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0)
            return false;
    }
    // What the directory gave the new file and the old one lacked goes again.
    for (const std::string& name : AttributeNames(to))
        if (!std::binary_search(names.begin(), names.end(), name) && fremovexattr(to, name.c_str()) != 0)
            return false;

    if (fchmod(to, old.st_mode & 07777) != 0 || fstat(to, &status) != 0)
        return false;
    return status.st_uid == old.st_uid && status.st_gid == old.st_gid &&
        (status.st_mode & 07777) == (old.st_mode & 07777) && AttributeNames(to) == names;
}

enum class ReplaceResult { Replaced, Failed, Refused };

// Puts a new file with contents in path's place, or leaves it as it was. The
// data reaches the disk before the rename, so a crash leaves either the old
// file or the new one whole. With old, the new file must be what the old one
// was (owner, group, mode, attributes), or the replacement is refused; without,
// path must not exist (Failed with EEXIST when it has come meanwhile).
ReplaceResult ReplaceFile(const std::string& path, std::string_view contents, int oldFd, const struct stat* old)
{
    std::string tempName;
    FileDescriptor temp(CreateTempBeside(path, tempName));
    if (temp.Get() < 0)
        return old != nullptr && (errno == EACCES || errno == EPERM) ? ReplaceResult::Refused : ReplaceResult::Failed;

    ReplaceResult result = ReplaceResult::Failed;
    if (old != nullptr && !TakeOverIdentity(oldFd, temp.Get(), *old)) {
        result = ReplaceResult::Refused;
    } else if (WriteAll(temp.Get(), contents, 0) && fsync(temp.Get()) == 0 && temp.Close()) {
        if (old != nullptr) {
            if (rename(tempName.c_str(), path.c_str()) == 0)
                result = ReplaceResult::Replaced;
        } else {
            // A file that somebody made meanwhile is not overwritten, where
            // the file system can tell; the directory's lock holds off the
            // library's other writers anyway.
            int renamed = renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
            if (renamed != 0 && (errno == EINVAL || errno == ENOSYS))
                renamed = rename(tempName.c_str(), path.c_str());
            if (renamed == 0)
                result = ReplaceResult::Replaced;
        }
    }
    if (result != ReplaceResult::Replaced) {
        const int error = errno;
        unlink(tempName.c_str());
        errno = error;
        return result;
    }
    SyncDirectoryOf(path);
    return result;
}

// Windows' way: the file keeps its inode, and with it everything that makes
// it what it is. Only the bytes from the first change on are written. Room
// for a longer file is claimed first, so that a full disk shows before a byte
// is changed; if a write fails all the same, the old bytes are put back.
bool WriteInPlace(int fd, std::string_view before, std::string_view after)
{
    const std::size_t first = static_cast<std::size_t>(
        std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first - before.begin());
    if (after.size() > before.size() &&
        fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(before.size()),
                  static_cast<off_t>(after.size() - before.size())) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        return false;
    const off_t at = static_cast<off_t>(first);
    if (!WriteAll(fd, after.substr(first), at) ||
        (after.size() < before.size() && ftruncate(fd, static_cast<off_t>(after.size())) != 0)) {
        const int error = errno;
        WriteAll(fd, before.substr(first), at);
        if (ftruncate(fd, static_cast<off_t>(before.size())) == 0)
            fsync(fd);
        errno = error;
        return false;
    }
    return fsync(fd) == 0;
}

bool IsValidPath(std::string_view fileName)
{
    return !fileName.empty() && fileName.find('\0') == std::string_view::npos;
}

// Replacing a symbolic link would cut it off from its target, so the target is
// what gets written.
std::optional<std::string> ResolveForWriting(std::string path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return std::nullopt;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// The file's new contents go in, under the locks, keeping the file what it
// was: it is replaced by rename only where the new file would be the same in
// everything but its inode (the writer owns it, no other name links to it,
// its group, mode and attributes can be given to the new one, the directory
// lets a file be made), and written in place otherwise.
bool Store(const std::string& path, int fd, const struct stat& status, std::string_view before, std::string_view after)
{
    if (!FitsFileSizeLimit(after.size()))
        return false;
    FileSizeSignalHold hold;
    if (status.st_uid == geteuid() && status.st_nlink == 1) {
        switch (ReplaceFile(path, after, fd, &status)) {
        case ReplaceResult::Replaced:
            return true;
        case ReplaceResult::Failed:
            return false;
        case ReplaceResult::Refused:
            break;
        }
    }
    return WriteInPlace(fd, before, after);
}

} // namespace

// Readers share the file's lock, so that a write in place (of a file with
// other links, or a program's own) is never seen half done. Where the writer
// replaces the file by rename, the file that a reader opened stays whole
// without any lock, but a reader cannot tell which way the file it opened
// will be written, so it waits, once, and reads anyway when the lock is not
// granted in time: that only risks a write half done.
TProfileSnapshot::TProfileSnapshot(std::string_view fileName) : fileName_(fileName)
{
    if (!IsValidPath(fileName))
        return;
    struct stat status;
    FileDescriptor file(OpenPlainFile(fileName_, O_RDONLY, status));
    if (file.Get() < 0)
        return;
    Lock(file.Get(), LOCK_SH, LockDeadline());
    if (!ReadAll(file.Get(), contents_))
        contents_.clear();
}

bool TProfileSnapshot::Find(std::string_view section, std::string_view key, std::string& value) const
{
    return FindIniValue(contents_, section, key, value);
}

bool ReadProfileString(std::string_view section, std::string_view key, std::string_view fileName, std::string& value)
{
    return TProfileSnapshot(fileName).Find(section, key, value);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view fileName)
{
    const TProfileEntry entry{key, value};
    return WriteProfileStrings(section, std::span(&entry, 1), fileName);
}

bool WriteProfileStrings(std::string_view section, std::span<const TProfileEntry> entries, std::string_view fileName)
{
    if (!IsValidPath(fileName))
        return false;
    if (entries.empty())
        return true;
    if (FirstRefusedIniEntry(section, entries) != 0)
        return false;

    const std::optional<std::string> path = ResolveForWriting(std::string(fileName));
    if (!path)
        return false;
    // One wait for every lock the write takes, however often the file is
    // replaced under it.
    const TDeadline deadline = LockDeadline();
    // A directory that cannot be opened cannot be locked; its file is still
    // written, under its own lock.
    FileDescriptor dir(open(ContainingDirectory(*path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0 && Lock(dir.Get(), LOCK_EX, deadline) == LockResult::TimedOut)
        return false;

    for (int attempt = 0; attempt < 100; ++attempt) {
        struct stat status;
        FileDescriptor file(OpenPlainFile(*path, O_RDWR, status));
        if (file.Get() < 0) {
            // A file that may not be written stays as it is, as Windows leaves
            // a read-only profile file.
            if (errno != ENOENT)
                return false;
            std::string contents;
            if (SetIniValues("", section, entries, contents) != 0)
                return false;
            if (!FitsFileSizeLimit(contents.size()))
                return false;
            FileSizeSignalHold hold;
            if (ReplaceFile(*path, contents, -1, nullptr) == ReplaceResult::Replaced)
                return true;
            if (errno != EEXIST)
                return false;
            continue;
        }
        if (Lock(file.Get(), LOCK_EX, deadline) == LockResult::TimedOut)
            return false;
        if (!StillNamed(*path, status))
            continue;
        // The link count as it is now that no one else may change the file.
        std::string contents;
        if (fstat(file.Get(), &status) != 0 || !ReadAll(file.Get(), contents))
            return false;
        std::string changed;
        if (SetIniValues(contents, section, entries, changed) != 0)
            return false;
        if (changed == contents)
            return true;
        return Store(*path, file.Get(), status, contents, changed);
    }
    return false;
}

} // namespace platform
