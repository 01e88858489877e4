#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "FuzzInput.h"
#include "FuzzRun.h"
#include "support/TempDir.h"

namespace fuzz {

void Fail(const char* target, const std::string& what)
{
    std::fprintf(stderr, "%s: check failed: %s\n", target, what.c_str());
    std::fflush(stderr);
    std::abort();
}

namespace {
// Never destroyed but at exit, so that the removal still has its name.
zemtar_test::TTempDir* runDirectory = nullptr;
std::string* runPath = nullptr;
} // namespace

const std::string& RunDirectory(const char* target)
{
    if (runPath)
        return *runPath;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    try {
        runDirectory = new zemtar_test::TTempDir(std::string("zemtar-") + target + "-", base);
    } catch (const std::exception& e) {
        Fail(target, std::string("no temporary directory: ") + e.what());
    }
    runPath = new std::string(runDirectory->Path().string());
    std::atexit([] { delete runDirectory; });
    return *runPath;
}

} // namespace fuzz
