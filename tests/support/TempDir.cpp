#include "support/TempDir.h"

#include <stdexcept>

#if defined(_WIN32)
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#else
#include <stdlib.h>
#endif

namespace zemtar_test {

TTempDir::TTempDir(std::string_view prefix, const fs::path& base)
{
    const fs::path in = base.empty() ? fs::temp_directory_path() : base;
#if defined(_WIN32)
    // Creating the directory is what claims a name, so parallel runs that
    // draw the same one just draw again. The runtime's random_device may give
    // every process the same numbers: the clock and a count go in as well.
    static std::atomic<unsigned> serial{0};
    std::mt19937_64 draw(std::random_device{}() ^
                         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         serial++);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = in / (std::string(prefix) + std::to_string(draw()));
        if (fs::create_directory(path_))
            return;
    }
    throw std::runtime_error("no fresh directory in " + in.string());
#else
    std::string pattern = (in / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no fresh directory in " + in.string());
    path_ = pattern;
#endif
}

TTempDir::~TTempDir()
{
    // Tests take permissions away; give them back so that removal works.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

fs::path TTempDir::Copy(const fs::path& source, const fs::path& name) const
{
    const fs::path copy = path_ / (name.empty() ? source.filename() : name);
    fs::create_directories(copy.parent_path());
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    return copy;
}

fs::path MemoryBase()
{
#if defined(_WIN32)
    return fs::temp_directory_path();
#else
    std::error_code error;
    return fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
#endif
}

} // namespace zemtar_test
