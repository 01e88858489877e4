#pragma once
// What each screenshot tool's own windowing part gives the part they share
// (ShotsMain.cpp): its name, its pictures' format, the display, the picture.
#include <string>

namespace shots {

extern const char* const kToolName;
extern const char* const kPictureSuffix;

// Before the library is loaded; false, with why, when there is no display.
bool StartDisplay(int& argc, char**& argv, std::string& why);

// Saves what the dialog's shown windows cover (with a margin) as file, once
// they have drawn what is pending; false, with why, when there was nothing
// to take or it could not be written. drawn says whether the picture has
// more than one colour.
bool Shoot(const std::string& file, bool& drawn, std::string& why);

} // namespace shots
