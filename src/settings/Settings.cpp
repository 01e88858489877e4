/*
 * Splits file names at separators and the first point, and tests window placement in signed 16-bit
 * arithmetic.
 */
#include "settings/Settings.h"

std::string ModuleDir;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == ':' || c == '/'; }

} // namespace

std::string DirectoryOf(std::string_view fileName)
{
    std::size_t end = fileName.size();
    while (end > 0 && !IsSeparator(fileName[end - 1]))
        --end;
    return std::string(fileName.substr(0, end));
}

std::string ModuleStemOf(std::string_view fileName)
{
    std::string dir = DirectoryOf(fileName);
    // Searching past the directory keeps a point in a directory name from counting:
    // C:\a.b\lib.x.dll gives C:\a.b\lib.
    std::string_view name = fileName.substr(dir.size());
    auto point = name.find('.');
    if (point == std::string_view::npos)
        return dir;
    return dir + std::string(name.substr(0, point + 1));
}

bool FitsOnScreen(int left, int top, int width, int height, int screenWidth, int screenHeight)
{
    auto s16 = [](int v) { return static_cast<int>(Low16(v)); };
    int l = s16(left), t = s16(top);
    if (l < 0 || t < 0)
        return false;
    // The difference is cut to 16 bits again and can wrap: screen 30000 less width -10000 gives
    // -25536.
    if (l > s16(s16(screenWidth) - s16(width)))
        return false;
    if (t > s16(s16(screenHeight) - s16(height)))
        return false;
    return true;
}
