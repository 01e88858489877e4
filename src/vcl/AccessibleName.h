#pragma once
// What assistive tools call a control, the same on every back-end.
#include <string>
#include <string_view>

namespace vcl {

class TControl;

// A caption as it is spoken: without its access-key mark and the blanks
// around it.
std::string SpokenText(std::string_view caption);

// The spoken caption; where there is none, the hint, which for a button
// that shows only a glyph says what it does.
std::string AccessibleName(const TControl& control);

} // namespace vcl
