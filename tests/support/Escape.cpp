/*
 * Quotes text byte by byte, so a multi-byte character becomes several escapes.
 */
#include "support/Escape.h"

#include <cstdio>

namespace zemtar_test {

std::string Escaped(std::string_view text)
{
    std::string out = "\"";
    // Unsigned, so byte 0xE9 gives \xE9 and not a sign-extended value.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

} // namespace zemtar_test
