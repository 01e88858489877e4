#pragma once
// A fresh directory of its own for a test, a benchmark or a tool's run,
// removed with everything in it afterwards.
#include <filesystem>
#include <string>
#include <string_view>

namespace zemtar_test {

namespace fs = std::filesystem;

class TTempDir {
public:
    // A new directory named prefix and a random part, in base (the system's
    // temporary directory when empty). Throws when none can be made.
    explicit TTempDir(std::string_view prefix = "zemtar-test-", const fs::path& base = {});
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    ~TTempDir();

    const fs::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Copies source to name within the directory (its own name when empty),
    // making the folders on the way and replacing what was there; the copy's
    // full path.
    fs::path Copy(const fs::path& source, const fs::path& name = {}) const;

private:
    fs::path path_;
};

// Where writes cost least: on Linux the directory in memory where there is
// one (every settings write syncs to disk), otherwise the temporary directory.
fs::path MemoryBase();

} // namespace zemtar_test
