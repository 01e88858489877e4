#pragma once
// What a library writes on the process's standard error while an action
// runs, caught through a file (POSIX).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/Files.h"
#include "support/TempDir.h"

namespace zemtar_test {

template <class F>
std::string ErrorOutputOf(F&& action)
{
    TTempDir dir;
    const std::string file = dir / "stderr";
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* to = std::fopen(file.c_str(), "w");
    if (!to || saved < 0) {
        action();
        return {};
    }
    dup2(fileno(to), 2);
    action();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(to);
    return ReadBytes(file);
}

} // namespace zemtar_test
