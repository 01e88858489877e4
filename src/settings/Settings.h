#pragma once
// Where the library keeps its settings and finds its help: files named after
// the library itself, in its own directory.
#include <cstdint>
#include <string>
#include <string_view>

// The directory of the library's own file, with its last separator.
extern std::string ModuleDir;

constexpr const char* SettingsSection = "Zemtar";

// The directory part of a file name: up to and including the last "\", ":"
// or "/" (the last also separates directories on Linux).
std::string DirectoryOf(std::string_view fileName);

// The directory and the file name up to and including the file name's first
// point; the directory alone when the name has no point.
std::string ModuleStemOf(std::string_view fileName);

// A stored coordinate is taken by its low 16 bits, as a signed number.
inline std::int16_t Low16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// Whether a window of the given size at left, top fits on a screen of the
// given size; every comparison on signed 16-bit values.
bool FitsOnScreen(int left, int top, int width, int height, int screenWidth, int screenHeight);
