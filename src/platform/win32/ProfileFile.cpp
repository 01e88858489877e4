
#include <windows.h>
// windows.h names a macro like our function.
#undef WriteProfileString
#include "platform/ProfileFile.h"

#include <string>

namespace platform {

bool ReadProfileString(std::string_view section, std::string_view key, std::string_view fileName, std::string& value)
{
    const std::string s(section), k(key), f(fileName);
    // A default that no settings file holds tells a missing key from an empty one.
    static const char missing[] = "\x01\x02missing\x02\x01";
    // A quoted value that just fills the buffer loses its last character in
    // place of its closing quote; with room for one character more than is
    // kept, that character is one that is cut anyway.
    char buffer[ProfileValueMax + 2];
    DWORD n = GetPrivateProfileStringA(s.c_str(), k.c_str(), missing, buffer, sizeof buffer, f.c_str());
    std::string read(buffer, n);
    if (read == missing)
        return false;
    value = read.substr(0, ProfileValueMax);
    return true;
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view fileName)
{
    const std::string s(section), k(key), v(value), f(fileName);
    return WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), f.c_str()) != FALSE;
}

} // namespace platform
