#pragma once
// What assistive tools call a control, the same on every back-end. Inline,
// so that the GTK module, which does not link the layer, says the same.
#include <string>
#include <string_view>

#include "vcl/Controls.h"

namespace vcl {

// A caption as it is spoken: without its access-key mark and the blanks
// around it.
inline std::string SpokenText(std::string_view caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&&" is a literal ampersand; a lone '&' marks the next character.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// The spoken caption; where there is none, the hint, which for a button
// that shows only a glyph says what it does.
inline std::string AccessibleName(const TControl& control)
{
    std::string name = SpokenText(control.Caption());
    return name.empty() ? control.Hint() : name;
}

// The hint, where the name is not already the hint.
inline std::string AccessibleDescription(const TControl& control)
{
    return control.Hint() == AccessibleName(control) ? std::string() : control.Hint();
}

} // namespace vcl
