#pragma once
// Private profile files: "[Section]" headers followed by "key=value" lines.
//
// Sections and keys match without regard to ASCII case, and the first
// matching section and the first matching key in it win. Blanks around "="
// and at the ends of lines are not part of names or values. Lines end with
// LF, CR LF or a lone CR. Files are plain bytes; no locale is involved.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Longest value that a read returns; longer values are cut.
constexpr std::size_t ProfileValueMax = 255;

// Reads the value of key in section; false when the file, section or key is missing (value left untouched).
bool ReadProfileString(std::string_view section, std::string_view key, std::string_view fileName,
                       std::string& value);

// Writes key=value into section, creating file, section and key when missing; false on failure.
// Every other line of the file is kept byte for byte, and the old file stays
// intact whenever the write fails.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view fileName);

} // namespace platform
