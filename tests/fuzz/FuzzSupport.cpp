/*
 * Ends the process on a failed check, and makes one temporary directory that all callers in the
 * process share.
 */
#include <cstdio>
#include <cstdlib>
#include <exception>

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
    // The first call fixes the path; a later call with another target still gets the same
    // directory.
    if (runPath)
        return *runPath;
    try {
        runDirectory = new zemtar_test::TTempDir(std::string("zemtar-") + target + "-", zemtar_test::MemoryBase());
    } catch (const std::exception& e) {
        Fail(target, std::string("no temporary directory: ") + e.what());
    }
    // Not freed even at exit, so the references handed out stay valid.
    runPath = new std::string(runDirectory->Path().string());
    std::atexit([] { delete runDirectory; });
    return *runPath;
}

} // namespace fuzz
