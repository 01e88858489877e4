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

std::string ExecutableFileName()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// The name the dynamic loader holds for our module; empty for the main
// program, for which dladdr only offers argv[0].
std::string LoadedName()
{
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

// A relative name means something only in the directory where the library
// was loaded. Its directory is resolved there; the file name is kept, since
// the files beside the library follow the name it was loaded under.
std::string NameAtLoad()
{
    std::string name = LoadedName();
    if (name.empty())
        return ExecutableFileName();
    if (name.front() == '/')
        return name;
    const std::filesystem::path given(name);
    std::error_code error;
    const std::filesystem::path directory =
        std::filesystem::canonical(given.has_parent_path() ? given.parent_path() : ".", error);
    if (!error)
        return (directory / given.filename()).string();
    auto absolute = std::filesystem::absolute(given, error);
    return error ? name : absolute.lexically_normal().string();
}

const std::string& FixedName()
{
    static const std::string name = NameAtLoad();
    return name;
}

// Runs while the library is being loaded, before the loader returns to the
// host: the host may change its current directory at any time after that.
__attribute__((constructor)) void FixNameAtLoad() { FixedName(); }

} // namespace

std::string ModuleFileName() { return FixedName(); }

} // namespace platform
