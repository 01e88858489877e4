#pragma once
// What the host stand-in checks of a script's text before it hands it over.
#include <string>
#include <string_view>

// Empty when the library can take the text, else the error naming the
// script and the line. The library takes a script as a C string, which a
// NUL byte would end there without a word.
std::string ScriptTextError(std::string_view text, const std::string& name);
