#include "platform/ModuleFile.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

// Its address lies inside whichever module this file was linked into.
void Anchor() {}

std::string ExecutableFileName() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// The name the dynamic loader holds for our module; empty for the main
// program, for which dladdr only offers argv[0].
std::string LoadedName() {
    Dl_info info{};
#ifdef __GLIBC__
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&Anchor), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        map == nullptr || map->l_name == nullptr)
        return {};
    return map->l_name;
#else
    if (dladdr(reinterpret_cast<void*>(&Anchor), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string name = info.dli_fname;
    return name.find('/') == std::string::npos ? std::string() : name;
#endif
}

} // namespace

std::string ModuleFileName() {
    std::string name = LoadedName();
    if (name.empty())
        return ExecutableFileName();

    // A library opened through a relative path keeps that path; the name is
    // made absolute but symbolic links are left alone, since the files beside
    // the library follow the name it was loaded under.
    if (name.front() != '/') {
        std::error_code error;
        auto absolute = std::filesystem::absolute(name, error);
        if (!error)
            name = absolute.lexically_normal().string();
    }
    return name;
}

} // namespace platform
