#pragma once
// A Linux path as a Windows program under Wine reaches it: through the drive
// that maps the root. Any other path is left as it is.
#include <string>

namespace zemtar_test {

inline std::string WindowsPath(std::string file)
{
    if (!file.empty() && file[0] == '/') {
        file = "Z:" + file;
        for (char& c : file)
            if (c == '/')
                c = '\\';
    }
    return file;
}

} // namespace zemtar_test
