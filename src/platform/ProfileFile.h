#pragma once
// Private profile files: reading them and writing them durably. What a file's
// text means and how a write changes it is IniText's.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/IniText.h"

namespace platform {

// The contents of a profile file as read at one moment, for many lookups:
// the file is read, and a lock on it waited for, once. On Windows the system
// keeps profile files cached itself, and each lookup asks it, while the
// snapshot holds off the library's writers of the file (their lock, waited
// for once) for as long as it lasts.
class TProfileSnapshot {
public:
    // Reads the file now; a missing or unreadable file has no keys.
    explicit TProfileSnapshot(std::string_view fileName);
    // As ReadProfileString, from what was read.
    bool Find(std::string_view section, std::string_view key, std::string& value) const;

private:
    std::string fileName_;
    std::string contents_;
    // What the platform holds while the snapshot lasts.
    std::shared_ptr<void> hold_;
};

// Reads the value of key in section; false when the file, section or key is missing (value left untouched).
bool ReadProfileString(std::string_view section, std::string_view key, std::string_view fileName, std::string& value);

// Writes key=value into section, creating file, section and key when missing; false on failure.
// Every other line of the file is kept byte for byte, and the old file stays
// intact whenever the write fails. The file stays the file it was (owner,
// mode, other links to it), and a write never ends the process with a signal
// (a file size limit makes it fail). On Linux, writers hold flock(2) on the
// file's directory and on the file while they change it, and readers share
// the file's lock; a program that changes the file at the same time as the
// library takes the directory's lock, and no line is lost. A lock that is not
// granted within a few seconds fails the write.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view fileName);

// Writes every entry into section as one change of the file: one wait for
// its locks, one read and one store, so that another writer's change comes
// wholly before or wholly after it. On Linux nothing is written when any
// entry is refused or the write fails; on Windows the entries go one by one,
// under a lock that the library's other writers of the file share, and those
// after a failing one are not written.
bool WriteProfileStrings(std::string_view section, std::span<const TProfileEntry> entries, std::string_view fileName);
} // namespace platform
