/*
 * Checks which file platform::ModuleFileName() reports as the holder of its code: the test program
 * when linked into it, a shared library when called from inside one. The library cases load a copy
 * of a probe library with dlopen, call its exported function and compare the answer with the path
 * used for loading, be it absolute, relative or a link. The last case starts a separate host
 * program and judges it by its exit status, its output and the files it leaves.
 */
#include "platform/ModuleFile.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformFiles.h"

namespace {

namespace fs = std::filesystem;
using zemtar_test::ReadBytes;
using zemtar_test::TTempDir;
using zemtar_test::WriteBytes;

TEST(ModuleFileName, NamesTheTestProgramWhenLinkedIntoIt)
{
    const fs::path name = platform::ModuleFileName();
    EXPECT_TRUE(name.is_absolute()) << name;
    EXPECT_TRUE(fs::is_regular_file(name)) << name;
    EXPECT_EQ(name.filename(), "platform_tests");
}

// Loads the probe library from path and asks it for its own file name.
std::string NameReportedByProbeAt(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A failure comes back as text in place of a path, so the caller's comparison fails and shows
    // the cause.
    if (handle == nullptr)
        return std::string("dlopen failed: ") + dlerror();
    using Probe = std::size_t (*)(char*, std::size_t);
    auto probe = reinterpret_cast<Probe>(dlsym(handle, "ProbeModuleFileName"));
    std::string name = "ProbeModuleFileName missing";
    if (probe != nullptr) {
        char buffer[4096];
        probe(buffer, sizeof buffer);
        name = buffer;
    }
    dlclose(handle);
    return name;
}

class ModuleFileNameOfLibrary : public ::testing::Test {
protected:
    void SetUp() override { library_ = dir_.Copy(PLATFORM_MODULE_PROBE, "ZEMTAR.DLL").string(); }
    TTempDir dir_;
    std::string library_;
};

TEST_F(ModuleFileNameOfLibrary, NamesTheLibraryNotTheHost) { EXPECT_EQ(NameReportedByProbeAt(library_), library_); }

TEST_F(ModuleFileNameOfLibrary, FollowsTheNameItWasLoadedUnder)
{
    const std::string link = dir_ / "OTHER.DLL";
    fs::create_symlink(library_, link);
    // The link's own path is expected, not the file it points to, so the name must not be
    // resolved.
    EXPECT_EQ(NameReportedByProbeAt(link), link);
}

TEST_F(ModuleFileNameOfLibrary, IsAbsoluteWhenLoadedThroughARelativePath)
{
    const fs::path before = fs::current_path();
    fs::current_path(dir_.Path());
    const std::string name = NameReportedByProbeAt("./ZEMTAR.DLL");
    fs::current_path(before);
    // The system reports the current directory with symbolic links resolved, so the expected
    // directory is resolved too.
    EXPECT_EQ(fs::path(name), fs::canonical(dir_.Path()) / "ZEMTAR.DLL");
}

// The name is fixed while the library loads: a host that moves to another
// directory afterwards does not move the library's files with it.
TEST_F(ModuleFileNameOfLibrary, StaysWhereTheLibraryWasLoadedWhenTheHostMovesOn)
{
    const fs::path before = fs::current_path();
    fs::current_path(dir_.Path());
    void* handle = dlopen("./ZEMTAR.DLL", RTLD_NOW | RTLD_LOCAL);
    TTempDir elsewhere;
    // The move falls between loading and asking: a name worked out from the current directory at
    // call time would point into elsewhere.
    fs::current_path(elsewhere.Path());
    ASSERT_NE(handle, nullptr) << dlerror();
    auto probe = reinterpret_cast<std::size_t (*)(char*, std::size_t)>(dlsym(handle, "ProbeModuleFileName"));
    char name[4096] = "";
    if (probe != nullptr)
        probe(name, sizeof name);
    dlclose(handle);
    fs::current_path(before);
    EXPECT_EQ(fs::path(name), fs::canonical(dir_.Path()) / "ZEMTAR.DLL");
}

// What a program printed and how it ended (128 and the signal when one ended it).
struct RunResult {
    // Stays -1 when the pipe, the fork or the wait fails, which no ended program can yield.
    int Status = -1;
    std::string Output;
};

RunResult RunProgram(std::vector<std::string> args)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output
        // inherited from the test process.
        _exit(127);
    }
    // While the parent holds a write end, read never reports end of file and the loop below would
    // hang.
    close(out[1]);
    RunResult result;
    char buffer[4096];
    // Output is drained before waiting, since a child blocked on a full pipe would never end.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        result.Output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    // Exit code 3 gives 3; an end by signal 11 gives 139.
    if (child > 0 && waitpid(child, &status, 0) == child)
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// The library itself, in a host of its own that loads it as ./ZEMTAR.so and
// then changes its directory: the settings are read from and written to the
// library's directory, and help is asked for there.
TEST(ModuleFileNameOfTheLibrary, KeepsTheSettingsAndHelpWhereItWasLoaded)
{
    TTempDir dir;
    const fs::path libraryDir = fs::canonical(dir.Path()) / "lib", otherDir = fs::canonical(dir.Path()) / "other";
    fs::create_directories(libraryDir);
    fs::create_directories(otherDir);
    fs::copy_file(ZEMTAR_LIBRARY, libraryDir / "ZEMTAR.so");
    WriteBytes((libraryDir / "ZEMTAR.INI").string(), "[Zemtar]\nTextMarks=1\n");

    const RunResult run = RunProgram({PLATFORM_RELATIVE_HOST, libraryDir.string(), otherDir.string()});
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("marks 1\n"), std::string::npos) << "settings not read: " << run.Output;
    const std::string written = ReadBytes((libraryDir / "ZEMTAR.INI").string());
    // The file written above has no ShowHints, so finding it proves that the host run saved
    // settings here.
    EXPECT_NE(written.find("ShowHints=1"), std::string::npos) << "settings not written: " << written;
    EXPECT_TRUE(fs::is_empty(otherDir)) << "the host's new directory got a file";
}

} // namespace
