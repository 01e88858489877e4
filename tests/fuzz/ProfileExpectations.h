#pragma once
// What a write of a profile text must keep and make, shared by the targets
// that write it in memory and through a file: a written value reads back (less
// the blanks at its ends and one pair of matching quotes around it, cut to 255
// characters), and every other line survives byte for byte: the lines before
// and after it are the old ones, with at most a line end added to an
// unterminated last line, and at most a section header and the key's line put
// in between (or the key's line rewritten after its "=").
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "platform/IniText.h"
#include "support/Escape.h"

namespace fuzz {

using zemtar_test::Escaped;

struct TLine {
    std::string Content;
    std::string End; // "\n", "\r\n", "\r" or "" for an unterminated last line
    bool operator==(const TLine&) const = default;
};

// Lines as the profile reader splits them: LF, CR LF or a lone CR.
inline std::vector<TLine> Lines(std::string_view text)
{
    std::vector<TLine> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::size_t next = end;
        if (next < text.size())
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        lines.push_back({std::string(text.substr(pos, end - pos)), std::string(text.substr(end, next - end))});
        pos = next;
    }
    return lines;
}

// The blanks of Windows' profile reader.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

inline std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A written value as it reads back: without the blanks at its ends, then
// without one pair of matching quotes around it, cut to 255 characters.
inline std::string_view AsRead(std::string_view value)
{
    value = TrimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, platform::ProfileValueMax);
}

// Names drawn mostly from the dialog's own, so that keys are found and
// rewritten as often as they are added.
inline std::string Name(fuzz::TInput& in, const char* const* usual, int count)
{
    const int pick = in.InRange(0, count + 1);
    if (pick < count)
        return usual[pick];
    return in.Text(pick == count ? 12 : 300);
}

// The old file's lines survive in the new one, as described at the top.
inline void CheckOtherLinesSurvive(const char* target, const std::string& before, const std::string& after)
{
    static const std::string bom = "\xEF\xBB\xBF";
    const bool hadBom = before.starts_with(bom);
    FUZZ_CHECK(target, !hadBom || after.starts_with(bom), "byte-order mark lost");
    const std::vector<TLine> old = Lines(std::string_view(before).substr(hadBom ? 3 : 0));
    const std::vector<TLine> now = Lines(std::string_view(after).substr(hadBom ? 3 : 0));
    const std::string what = Escaped(before) + " became " + Escaped(after);

    if (now.size() == old.size()) {
        // One key line rewritten after its "=", with its line end kept.
        int changed = 0;
        for (std::size_t i = 0; i < old.size(); ++i) {
            if (now[i] == old[i])
                continue;
            ++changed;
            const std::size_t equals = old[i].Content.find('=');
            FUZZ_CHECK(target,
                       equals != std::string::npos && now[i].End == old[i].End &&
                           now[i].Content.compare(0, equals + 1, old[i].Content, 0, equals + 1) == 0,
                       what);
        }
        FUZZ_CHECK(target, changed <= 1, what);
        return;
    }
    FUZZ_CHECK(target, now.size() == old.size() + 1 || now.size() == old.size() + 2, what);
    const std::size_t inserted = now.size() - old.size();
    std::size_t head = 0;
    while (head < old.size() && old[head] == now[head])
        ++head;
    // An unterminated last line may have gained a line end.
    if (head + 1 == old.size() && old[head].End.empty() && now[head].Content == old[head].Content)
        ++head;
    for (std::size_t i = head; i < old.size(); ++i)
        FUZZ_CHECK(target, old[i] == now[i + inserted], what + " (line " + std::to_string(i + 1) + ")");
}

// Whether two names of a key are the same one: blanks at their ends aside,
// without regard to ASCII case.
inline bool SameIniName(std::string_view a, std::string_view b)
{
    a = TrimBlanks(a);
    b = TrimBlanks(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace fuzz
