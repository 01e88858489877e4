// The private profile reader and writer on any file and any names and value.
//
// Reading never crashes. A write that succeeds reads back as the value (less
// the blanks at its ends and one pair of matching quotes around it, cut to
// 255 characters), and every other line of the file survives byte for byte:
// the lines before and after it are the old ones, with at most a line end
// added to an unterminated last line, and at most a section header and the
// key's line put in between (or the key's line rewritten after its "="). A
// write that fails leaves the file as it was. No temporary file is ever left
// behind.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "FuzzRun.h"
#include "platform/ProfileFile.h"
#include "support/Escape.h"
#include "support/Files.h"

namespace {

constexpr const char* kTarget = "fuzz_profile";
namespace fs = std::filesystem;
using zemtar_test::Escaped;
using zemtar_test::ReadBytes;
using zemtar_test::WriteBytes;

struct TLine {
    std::string Content;
    std::string End; // "\n", "\r\n", "\r" or "" for an unterminated last line
    bool operator==(const TLine&) const = default;
};

// Lines as the profile reader splits them: LF, CR LF or a lone CR.
std::vector<TLine> Lines(std::string_view text)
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
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A written value as it reads back: without the blanks at its ends, then
// without one pair of matching quotes around it, cut to 255 characters.
std::string_view AsRead(std::string_view value)
{
    value = TrimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, platform::ProfileValueMax);
}

// Names drawn mostly from the dialog's own, so that keys are found and
// rewritten as often as they are added.
std::string Name(fuzz::TInput& in, const char* const* usual, int count)
{
    const int pick = in.InRange(0, count + 1);
    if (pick < count)
        return usual[pick];
    return in.Text(pick == count ? 12 : 300);
}

// The old file's lines survive in the new one, as described at the top.
void CheckOtherLinesSurvive(const std::string& before, const std::string& after)
{
    static const std::string bom = "\xEF\xBB\xBF";
    const bool hadBom = before.starts_with(bom);
    FUZZ_CHECK(kTarget, !hadBom || after.starts_with(bom), "byte-order mark lost");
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
            FUZZ_CHECK(kTarget,
                       equals != std::string::npos && now[i].End == old[i].End &&
                           now[i].Content.compare(0, equals + 1, old[i].Content, 0, equals + 1) == 0,
                       what);
        }
        FUZZ_CHECK(kTarget, changed <= 1, what);
        return;
    }
    FUZZ_CHECK(kTarget, now.size() == old.size() + 1 || now.size() == old.size() + 2, what);
    const std::size_t inserted = now.size() - old.size();
    std::size_t head = 0;
    while (head < old.size() && old[head] == now[head])
        ++head;
    // An unterminated last line may have gained a line end.
    if (head + 1 == old.size() && old[head].End.empty() && now[head].Content == old[head].Content)
        ++head;
    for (std::size_t i = head; i < old.size(); ++i)
        FUZZ_CHECK(kTarget, old[i] == now[i + inserted], what + " (line " + std::to_string(i + 1) + ")");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const sections[] = {"Zemtar", "zemtar", " Zemtar ", "Other", ""};
    static const char* const keys[] = {"Left", "Top", "ShowHints", "TextMarks", "left", " Top\t", ""};
    static const char* const values[] = {"1", "-1", "0x20", "", "  7  ", "abc"};

    fuzz::TInput in(data, size);
    const std::string section = Name(in, sections, 5);
    const std::string key = Name(in, keys, 7);
    const std::string value = in.Bool() ? std::string(values[in.InRange(0, 5)]) : in.Text(400);
    const std::string before = in.Rest();

    const std::string file = fuzz::RunDirectory(kTarget) + "/ZEMTAR.INI";
    WriteBytes(file, before);

    // Reads of other names see the same before and after a write of this one.
    std::string readBefore[4];
    bool foundBefore[4];
    for (int i = 0; i < 4; ++i)
        foundBefore[i] = platform::ReadProfileString("Zemtar", keys[i], file, readBefore[i]);

    const bool written = platform::WriteProfileString(section, key, value, file);
    const std::string after = ReadBytes(file);
    if (!written) {
        FUZZ_CHECK(kTarget, after == before, "a failed write changed the file");
    } else {
        std::string back = "untouched";
        FUZZ_CHECK(kTarget, platform::ReadProfileString(section, key, file, back),
                   "written " + Escaped(section) + " " + Escaped(key) + " not found in " + Escaped(after));
        const std::string_view expected = AsRead(value);
        FUZZ_CHECK(kTarget, back == expected,
                   Escaped(key) + "=" + Escaped(value) + " read back as " + Escaped(back) + " from " + Escaped(after));
        CheckOtherLinesSurvive(before, after);
        const std::string_view trimmedSection = TrimBlanks(section), trimmedKey = TrimBlanks(key);
        for (int i = 0; i < 4; ++i) {
            const std::string_view other = TrimBlanks(keys[i]);
            const bool same = trimmedSection.size() == 6 && trimmedKey.size() == other.size() &&
                std::equal(trimmedKey.begin(), trimmedKey.end(), other.begin(),
                           [](char a, char b) {
                               return std::tolower(static_cast<unsigned char>(a)) ==
                                   std::tolower(static_cast<unsigned char>(b));
                           }) &&
                std::equal(trimmedSection.begin(), trimmedSection.end(), "zemtar",
                           [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
            if (same)
                continue;
            std::string now;
            const bool found = platform::ReadProfileString("Zemtar", keys[i], file, now);
            FUZZ_CHECK(kTarget, found == foundBefore[i] && (!found || now == readBefore[i]),
                       std::string("key ") + keys[i] + " changed: " + Escaped(before) + " became " + Escaped(after));
        }
    }
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(fuzz::RunDirectory(kTarget))) {
        (void)entry;
        ++entries;
    }
    FUZZ_CHECK(kTarget, entries == 1, "a temporary file was left behind");
    return 0;
}
