/*
 * Gives a test a private directory under the system's temporary path, with helpers to fill and
 * inspect files there. The constructor creates the directory and the destructor deletes it, so the
 * object must outlive every use of its paths. The helpers take full names, which operator/ builds
 * as strings.
 */
#pragma once
// A fresh directory for one test, removed with everything in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <random>
#else
#include <unistd.h>
#endif

namespace platform_test {

class TempDir {
public:
    TempDir() {
#if defined(_WIN32)
        std::random_device random;
        for (;;) {
            // create_directory returns false when the name already exists, so another number is
            // drawn; other failures throw.
            path_ = std::filesystem::temp_directory_path() / ("zemtar-platform-" + std::to_string(random()));
            if (std::filesystem::create_directory(path_))
                break;
        }
#else
        // mkdtemp writes the chosen name over the X's, hence a modifiable string that is read back
        // afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "zemtar-platform-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
#endif
    }
    // A copy would remove the same directory a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        // Tests take permissions away; give them back so that removal works.
        std::error_code error;
        // Each directory regains its permissions before increment descends into it. Links are
        // skipped because permissions would follow them to targets outside.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (!it->is_symlink())
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, error);
        // The walk does not yield the root itself.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        std::filesystem::remove_all(path_, error);
    }

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::string& fileName, const std::string& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + fileName);
}

// A file that cannot be opened reads as empty.
inline std::string ReadBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's text with CR LF line ends read as LF, for checks that hold with
// either platform's writer.
inline std::string ReadLines(const std::string& fileName) {
    std::string bytes = ReadBytes(fileName), out;
    // Only a CR directly before LF is dropped: "a\r\nb\rc" gives "a\nb\rc".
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
