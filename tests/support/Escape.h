#pragma once
// Any bytes as a quoted text that a report can print: printable ASCII as
// itself, every other byte, the quote and the backslash as \xHH.
#include <string>
#include <string_view>

namespace zemtar_test {

std::string Escaped(std::string_view text);

} // namespace zemtar_test
