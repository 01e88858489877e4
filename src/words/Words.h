#pragma once
// The word syntax that scripts and the host stand-in's documents share: words
// separated by blanks, texts in double quotes with \" and \\ inside, and "#"
// starting a comment. Header-only, so that the host stand-in, which never
// links the library, reads its documents the same way.
#include <string>
#include <string_view>
#include <vector>

namespace words {

// A quoted word is kept with a leading '"', so that "12" and 12 stay apart.
inline bool IsQuoted(const std::string& w) { return !w.empty() && w[0] == '"'; }
inline std::string Unquote(const std::string& w) { return IsQuoted(w) ? w.substr(1) : w; }

inline std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// Splits a line into words; false with why set when a text is not closed.
inline bool Split(std::string_view text, std::vector<std::string>& out, std::string& why)
{
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string w = "\"";
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char d = text[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < text.size())
                    d = text[i++];
                w += d;
            }
            if (!closed) {
                why = "unterminated text";
                return false;
            }
            out.push_back(std::move(w));
        } else {
            std::size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r')
                ++j;
            out.emplace_back(text.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

} // namespace words
