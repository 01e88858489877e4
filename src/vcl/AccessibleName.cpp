/*
 * Reduces a caption to its spoken text and falls back to the control's hint when nothing but
 * blanks remains.
 */
#include "vcl/AccessibleName.h"

#include "vcl/Controls.h"

namespace vcl {

std::string SpokenText(std::string_view caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&&" is a literal ampersand; a lone '&' marks the next character.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        // An '&' that ends the caption marks nothing and is kept: "R&" stays "R&", while "&R"
        // gives "R".
        out += caption[i];
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string AccessibleName(const TControl& control)
{
    std::string name = SpokenText(control.Caption());
    return name.empty() ? control.Hint() : name;
}

} // namespace vcl
