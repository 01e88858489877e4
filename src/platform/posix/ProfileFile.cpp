#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Line end for files that have none of their own yet.
constexpr std::string_view DefaultLineEnd = "\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A line's content is [Begin, End) and its line end [End, Next), empty on an
// unterminated last line.
struct Line {
    std::size_t Begin;
    std::size_t End;
    std::size_t Next;
};

enum class LineKind { Blank, Section, Key, Other };

struct ParsedLine {
    LineKind Kind = LineKind::Other;
    std::string_view Name;
    // Offsets in the file: where the value starts and where it ends once
    // trailing blanks are dropped.
    std::size_t ValueBegin = 0;
    std::size_t ValueEnd = 0;
};

struct Profile {
    std::string_view Text;
    std::vector<Line> Lines;
};

Profile Split(std::string_view text) {
    Profile profile{text, {}};
    std::size_t pos = text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        std::size_t next = end;
        if (next < text.size()) {
            if (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n')
                next += 2;
            else
                next += 1;
        }
        profile.Lines.push_back(Line{pos, end, next});
        pos = next;
    }
    return profile;
}

ParsedLine Parse(std::string_view text, const Line& line) {
    ParsedLine parsed;
    std::size_t pos = line.Begin;
    while (pos < line.End && IsBlank(text[pos]))
        ++pos;
    std::size_t end = line.End;
    while (end > pos && IsBlank(text[end - 1]))
        --end;
    const std::string_view content = text.substr(pos, end - pos);

    if (content.empty()) {
        parsed.Kind = LineKind::Blank;
    } else if (content.front() == '[') {
        // A line that opens with "[" always starts a section; a missing "]"
        // lets the name run to the end of the line.
        std::string_view name = content.substr(1);
        name = name.substr(0, name.find(']'));
        parsed.Kind = LineKind::Section;
        parsed.Name = Trim(name);
    } else if (content.front() == ';') {
        parsed.Kind = LineKind::Other;
    } else if (const std::size_t equals = content.find('='); equals != std::string_view::npos) {
        parsed.Kind = LineKind::Key;
        parsed.Name = Trim(content.substr(0, equals));
        std::size_t valueBegin = pos + equals + 1;
        while (valueBegin < end && IsBlank(text[valueBegin]))
            ++valueBegin;
        parsed.ValueBegin = valueBegin;
        parsed.ValueEnd = end;
    }
    return parsed;
}

struct Location {
    std::optional<std::size_t> SectionLine;
    // The last line of the section that is not blank; a new key goes behind it.
    std::size_t LastFilledLine = 0;
    std::optional<std::size_t> KeyLine;
    ParsedLine Key;
};

Location Find(const Profile& profile, std::string_view section, std::string_view key) {
    Location location;
    for (std::size_t i = 0; i < profile.Lines.size(); ++i) {
        const ParsedLine parsed = Parse(profile.Text, profile.Lines[i]);
        if (parsed.Kind == LineKind::Section) {
            if (location.SectionLine)
                break;
            if (EqualNoCase(parsed.Name, section)) {
                location.SectionLine = i;
                location.LastFilledLine = i;
            }
            continue;
        }
        if (!location.SectionLine)
            continue;
        if (parsed.Kind != LineKind::Blank)
            location.LastFilledLine = i;
        if (parsed.Kind == LineKind::Key && !location.KeyLine && EqualNoCase(parsed.Name, key)) {
            location.KeyLine = i;
            location.Key = parsed;
        }
    }
    return location;
}

std::string_view LineEndOf(const Profile& profile) {
    for (const Line& line : profile.Lines)
        if (line.Next > line.End)
            return profile.Text.substr(line.End, line.Next - line.End);
    return DefaultLineEnd;
}

// The new contents of the file with key set to value in section.
std::string Compose(const Profile& profile, std::string_view section, std::string_view key,
                    std::string_view value) {
    const std::string_view text = profile.Text;
    const std::string_view lineEnd = LineEndOf(profile);
    const Location location = Find(profile, section, key);
    std::string keyLine = std::string(key) + "=" + std::string(value) + std::string(lineEnd);

    std::string out;
    out.reserve(text.size() + section.size() + keyLine.size() + 8);
    if (location.KeyLine) {
        const Line& line = profile.Lines[*location.KeyLine];
        // Blanks after "=" stay only when a value followed them.
        std::size_t valueBegin = location.Key.ValueBegin;
        if (valueBegin == location.Key.ValueEnd)
            valueBegin = text.find('=', line.Begin) + 1;
        out.append(text.substr(0, valueBegin));
        out.append(value);
        out.append(text.substr(line.End));
        return out;
    }

    std::size_t insertAt = text.size();
    std::string insert;
    const Line* before = nullptr;
    if (location.SectionLine) {
        before = &profile.Lines[location.LastFilledLine];
        insertAt = before->Next;
    } else {
        if (!profile.Lines.empty())
            before = &profile.Lines.back();
        insert = "[" + std::string(section) + "]" + std::string(lineEnd);
    }
    // An unterminated last line needs a line end before anything follows it.
    if (before != nullptr && before->Next == before->End)
        insert.insert(0, lineEnd);
    insert += keyLine;
    // A lone CR in front of the LF that ends the next line would join the two
    // into one CR LF, and the next line would be lost.
    if (insert.back() == '\r' && insertAt < text.size() && text[insertAt] == '\n')
        insert += '\n';

    out.append(text.substr(0, insertAt));
    out.append(insert);
    out.append(text.substr(insertAt));
    return out;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }
    int Get() const { return fd_; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    bool Close() {
        if (fd_ < 0)
            return true;
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

enum class ReadResult { Read, Missing, Failed };

// Missing is only a file that does not exist; anything else in its place, or
// a file that cannot be read, is a failure. Opening does not block, so that a
// pipe in the file's place is refused rather than waited on.
ReadResult ReadWholeFile(const std::string& path, std::string& contents, struct stat& status) {
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return ReadResult::Failed;
    contents.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t count = read(file.Get(), buffer, sizeof buffer);
        if (count == 0)
            return ReadResult::Read;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::Failed;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = write(fd, data.data(), data.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Replaces path with a file holding contents, or leaves it as it was. The
// data reaches the disk before the rename, so a crash leaves either the old
// file or the new one whole.
bool ReplaceFile(const std::string& path, std::string_view contents, std::optional<mode_t> mode) {
    static std::atomic<unsigned> counter{0};
    const std::string directory = DirectoryOf(path);
    std::string tempName;
    FileDescriptor temp;
    for (int attempt = 0; attempt < 100 && temp.Get() < 0; ++attempt) {
        tempName = directory + "/.profile-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
        // Created like any new file, so that the umask applies to a new profile.
        temp.Reset(open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (temp.Get() < 0 && errno != EEXIST)
            return false;
    }
    if (temp.Get() < 0)
        return false;

    const bool written = (!mode || fchmod(temp.Get(), *mode) == 0) && WriteAll(temp.Get(), contents) &&
                         fsync(temp.Get()) == 0;
    if (!temp.Close() || !written || rename(tempName.c_str(), path.c_str()) != 0) {
        unlink(tempName.c_str());
        return false;
    }

    // Makes the rename itself durable; the file is already in place, so a
    // failure here is not reported.
    FileDescriptor dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        fsync(dir.Get());
    return true;
}

bool IsValidPath(std::string_view fileName) {
    return !fileName.empty() && fileName.find('\0') == std::string_view::npos;
}

// Replacing a symbolic link would cut it off from its target, so the target is
// what gets replaced.
std::optional<std::string> ResolveForWriting(std::string path) {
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

} // namespace

bool ReadProfileString(std::string_view section, std::string_view key, std::string_view fileName,
                       std::string& value) {
    if (!IsValidPath(fileName))
        return false;
    std::string contents;
    struct stat status;
    if (ReadWholeFile(std::string(fileName), contents, status) != ReadResult::Read)
        return false;
    const Profile profile = Split(contents);
    const Location location = Find(profile, Trim(section), Trim(key));
    if (!location.KeyLine)
        return false;
    const std::size_t length = std::min(location.Key.ValueEnd - location.Key.ValueBegin, ProfileValueMax);
    value.assign(contents, location.Key.ValueBegin, length);
    return true;
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view fileName) {
    section = Trim(section);
    key = Trim(key);
    // Names and values that would read back as something else are refused.
    if (!IsValidPath(fileName) || HasLineBreak(section) || section.find(']') != std::string_view::npos ||
        HasLineBreak(key) || key.find('=') != std::string_view::npos || key.starts_with('[') ||
        key.starts_with(';') || HasLineBreak(value))
        return false;

    const std::optional<std::string> path = ResolveForWriting(std::string(fileName));
    if (!path)
        return false;
    std::string contents;
    struct stat status;
    std::optional<mode_t> mode;
    switch (ReadWholeFile(*path, contents, status)) {
    case ReadResult::Failed:
        return false;
    case ReadResult::Read:
        // The file is replaced, not written to, so its own permission has to
        // be asked for: a file that may not be written stays as it is, as
        // Windows leaves a read-only profile file.
        if (access(path->c_str(), W_OK) != 0)
            return false;
        mode = status.st_mode & 07777;
        break;
    case ReadResult::Missing:
        contents.clear();
        break;
    }
    return ReplaceFile(*path, Compose(Split(contents), section, key, value), mode);
}

} // namespace platform
