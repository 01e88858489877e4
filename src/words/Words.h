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

// The lines of a text: each ends with LF, CR LF or a lone CR (as the line
// ends of any system), and the last one may have none.
inline std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

// What is wrong with a line that holds a NUL byte, naming its command when
// one comes before it; empty for a line without one. A NUL ends a text
// handed over as a C string, so everything behind it would be lost unseen.
inline std::string NulByteIn(std::string_view line)
{
    const std::size_t at = line.find('\0');
    if (at == std::string_view::npos)
        return {};
    const std::string_view before = line.substr(0, at);
    const std::size_t first = before.find_first_not_of(" \t");
    const std::string where = " at column " + std::to_string(at + 1);
    if (first == std::string_view::npos)
        return "a NUL byte" + where;
    const std::size_t last = before.find_first_of(" \t", first);
    return "\"" + std::string(before.substr(first, last == std::string_view::npos ? last : last - first)) +
        "\" holds a NUL byte" + where;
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
