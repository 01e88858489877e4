// Profile text is split into lines, each parsed on its own; an edit composes
// the new text around the one line it rewrites or the lines it puts in.
#include "platform/IniText.h"

#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Line end for files that have none of their own yet.
constexpr std::string_view DefaultLineEnd = "\n";

// The blanks of Windows' profile reader: space, tab, vertical tab, form feed
// and the old end-of-file mark Ctrl+Z.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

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

Profile Split(std::string_view text)
{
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

ParsedLine Parse(std::string_view text, const Line& line)
{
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

Location Find(const Profile& profile, std::string_view section, std::string_view key)
{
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

std::string_view LineEndOf(const Profile& profile)
{
    for (const Line& line : profile.Lines)
        if (line.Next > line.End)
            return profile.Text.substr(line.End, line.Next - line.End);
    return DefaultLineEnd;
}

// The new contents of the file with key set to value in section.
std::string Compose(const Profile& profile, std::string_view section, std::string_view key, std::string_view value)
{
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

// What a read makes of a value's text: one pair of matching quotes, single or
// double, around it is not part of it (inner blanks are); then it is cut.
std::string ValueAsRead(std::string_view text)
{
    text = Trim(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return std::string(text.substr(0, ProfileValueMax));
}

// Names and values that would read back as something else are refused.
bool IsWritable(std::string_view section, const TProfileEntry& entry)
{
    const std::string_view key = Trim(entry.Key);
    return !HasLineBreak(section) && section.find(']') == std::string_view::npos && !HasLineBreak(key) &&
        key.find('=') == std::string_view::npos && !key.starts_with('[') && !key.starts_with(';') &&
        !HasLineBreak(entry.Value);
}

} // namespace

bool FindIniValue(std::string_view text, std::string_view section, std::string_view key, std::string& value)
{
    const Profile profile = Split(text);
    const Location location = Find(profile, Trim(section), Trim(key));
    if (!location.KeyLine)
        return false;
    value = ValueAsRead(text.substr(location.Key.ValueBegin, location.Key.ValueEnd - location.Key.ValueBegin));
    return true;
}

int FirstRefusedIniEntry(std::string_view section, std::span<const TProfileEntry> entries)
{
    section = Trim(section);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!IsWritable(section, entries[i]))
            return static_cast<int>(i + 1);
    return 0;
}

int SetIniValues(std::string_view text, std::string_view section, std::span<const TProfileEntry> entries,
                 std::string& out)
{
    if (const int refused = FirstRefusedIniEntry(section, entries))
        return refused;
    section = Trim(section);
    std::string edited(text);
    for (const TProfileEntry& entry : entries)
        edited = Compose(Split(edited), section, Trim(entry.Key), entry.Value);
    out = std::move(edited);
    return 0;
}

} // namespace platform
