
#include <windows.h>
// windows.h names a macro like our function.
#undef WriteProfileString
#include "platform/ProfileFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

namespace {

// A lock held by someone who never lets go must not hang the host.
constexpr DWORD LockPatienceMs = 5000;

// The library's writers of one file, in every process of the session, share
// a mutex named after the file's full name, and so do its readings; the
// system's profile functions lock nothing across processes.
class TProfileWriteLock {
public:
    explicit TProfileWriteLock(const std::string& fileName)
    {
        char full[MAX_PATH * 2];
        const DWORD n = GetFullPathNameA(fileName.c_str(), sizeof full, full, nullptr);
        std::string name = n > 0 && n < sizeof full ? std::string(full, n) : fileName;
        // FNV-1a of the name in capitals: file names are not case-sensitive,
        // and a mutex name takes no backslash.
        std::uint64_t hash = 14695981039346656037ull;
        for (char c : name) {
            const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c == '/' ? '\\' : c;
            hash = (hash ^ static_cast<unsigned char>(upper)) * 1099511628211ull;
        }
        char mutexName[64];
        wsprintfA(mutexName, "ZemtarProfile-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
                  static_cast<unsigned long>(hash & 0xFFFFFFFFu));
        mutex_ = CreateMutexA(nullptr, FALSE, mutexName);
        if (mutex_) {
            // A writer that died holding it leaves it to the next.
            const DWORD wait = WaitForSingleObject(mutex_, LockPatienceMs);
            held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        }
    }
    TProfileWriteLock(const TProfileWriteLock&) = delete;
    TProfileWriteLock& operator=(const TProfileWriteLock&) = delete;
    ~TProfileWriteLock()
    {
        if (held_)
            ReleaseMutex(mutex_);
        if (mutex_)
            CloseHandle(mutex_);
    }
    // Without a mutex at all the write goes on, as before there was one.
    bool Granted() const { return held_ || !mutex_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

} // namespace

// The values that one reading finds belong together: no writer of the
// library's changes the file between its lookups.
TProfileSnapshot::TProfileSnapshot(std::string_view fileName)
    : fileName_(fileName),
      hold_(std::make_shared<TProfileWriteLock>(fileName_))
{
}

bool TProfileSnapshot::Find(std::string_view section, std::string_view key, std::string& value) const
{
    const std::string s(section), k(key);
    // A default that no settings file holds tells a missing key from an empty one.
    static const char missing[] = "\x01\x02missing\x02\x01";
    // A quoted value that just fills the buffer loses its last character in
    // place of its closing quote; with room for one character more than is
    // kept, that character is one that is cut anyway.
    char buffer[ProfileValueMax + 2];
    DWORD n = GetPrivateProfileStringA(s.c_str(), k.c_str(), missing, buffer, sizeof buffer, fileName_.c_str());
    std::string read(buffer, n);
    if (read == missing)
        return false;
    value = read.substr(0, ProfileValueMax);
    return true;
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
    const std::string s(section), f(fileName);
    const TProfileWriteLock lock(f);
    if (!lock.Granted())
        return false;
    for (const TProfileEntry& entry : entries) {
        const std::string k(entry.Key), v(entry.Value);
        if (!WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), f.c_str()))
            return false;
    }
    return true;
}

} // namespace platform
