#pragma once
// The text of a private profile file, read and edited in memory: no file, no
// lock, no system call. The Linux writer stores what this makes; on Windows
// the system's profile functions do both parts themselves.
//
// "[Section]" headers are followed by "key=value" lines. Sections and keys
// match without regard to ASCII case, and the first matching section and the
// first matching key in it win. Blanks (space, tab, vertical tab, form feed,
// Ctrl+Z) around "=" and at the ends of lines are not part of names or
// values, and one pair of matching quotes, single or double, around a value
// is not part of it: "32" and '32' read as 32, while "32' and "32 stay as they
// are. Lines end with LF, CR LF or a lone CR; a leading UTF-8 byte-order mark
// is no part of the first line. Texts are plain bytes; no locale is involved.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Longest value that a read returns; longer values are cut (after their
// quotes are taken off).
constexpr std::size_t ProfileValueMax = 255;

struct TProfileEntry {
    std::string_view Key;
    std::string_view Value;
};

// The value of key in section of text, as a read gives it; false when the
// section or the key is missing (value left untouched).
bool FindIniValue(std::string_view text, std::string_view section, std::string_view key, std::string& value);

// 0 when every entry may be written into section; otherwise the number,
// counted from 1, of the first entry whose key or value (or the section's
// name) would read back as something else: a line break anywhere, a "]" in
// the section's name, a "=" in the key, a key that opens with "[" or ";".
int FirstRefusedIniEntry(std::string_view section, std::span<const TProfileEntry> entries);

// Sets each entry in turn into section of text and gives the result in out:
// a key found has its value rewritten after its "=", with its line end kept;
// a missing one goes behind the last line of the section that is not blank,
// and a missing section at the end, each new line ended with the text's first
// line end (LF in a text without one). Every other line stays byte for byte.
// Returns what FirstRefusedIniEntry returns; out is set only on 0.
[[nodiscard]] int SetIniValues(std::string_view text, std::string_view section, std::span<const TProfileEntry> entries,
                               std::string& out);

} // namespace platform
