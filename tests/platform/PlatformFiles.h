#pragma once
// What the platform tests read besides the kit's files: text with either
// platform's line ends, and whether permissions bind this user.
#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "support/Files.h"
#include "support/TempDir.h"

namespace platform_test {

// The file's text with CR LF line ends read as LF, for checks that hold with
// either platform's writer.
inline std::string ReadLines(const std::string& fileName)
{
    std::string bytes = zemtar_test::ReadBytes(fileName), out;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            out += bytes[i];
    return out;
}

#if defined(_WIN32)
inline bool RunningAsRoot() { return false; }
#else
inline bool RunningAsRoot() { return geteuid() == 0; }
#endif

} // namespace platform_test
