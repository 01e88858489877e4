// Hosts that never call WEP: each case is a process of its own (the exit
// probe) that opens the add-in, makes some calls and leaves by returning from
// main, by exit() or by unloading the library (from its own thread or from
// another), with no message dispatch in between; after an unload from
// another thread, on Windows, the forms' windows get messages (a broadcast
// among them) and must still answer. Every way must end with status 0 and
// nothing said on the error output; on Linux also under valgrind's memcheck.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Files.h"
#include "support/LoadedLibrary.h"
#include "support/TempDir.h"
#include "support/WindowsPath.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
// Runs the program with its output in the file; the exit status, or -1.
int Run(const std::vector<std::string>& args, const fs::path& output)
{
    std::string line;
    for (const std::string& a : args)
        line += (line.empty() ? "\"" + zemtar_test::WindowsPath(a) : " \"" + a) + "\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(output.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return -1;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = startup.hStdError = out;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        CloseHandle(out);
        return -1;
    }
    CloseHandle(out);
    // A probe that hangs (a library unloaded under its windows deadlocks or
    // spins the loop) fails, and its process goes.
    if (WaitForSingleObject(child.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, 124);
        WaitForSingleObject(child.hProcess, 10000);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
        return 124;
    }
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return static_cast<int>(status);
}
#else
int Run(const std::vector<std::string>& args, const fs::path& output)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

struct TCase {
    const char* Calls;
    const char* Way;
};

// Every way out after each kind of session.
std::vector<TCase> Cases(std::initializer_list<const char*> sessions)
{
    std::vector<TCase> cases;
    for (const char* calls : sessions)
        for (const char* way : {"return", "exit", "unload", "thread"})
            cases.push_back({calls, way});
    return cases;
}

std::string Name(const TCase& c) { return std::string("open") + (*c.Calls ? "_" : "") + c.Calls + "_" + c.Way; }

// The probe's status and what it said, under the given program (valgrind) or none.
void ExpectCleanExit(const TCase& c, const std::vector<std::string>& under)
{
    zemtar_test::TTempDir dir;
    const fs::path library = dir.Copy(ZEMTAR_LIBRARY, zemtar_test::kLibraryName);
    std::vector<std::string> args = under;
    for (const std::string& a :
         {std::string(ZEMTAR_EXIT_PROBE), library.string(), std::string(c.Calls), std::string(c.Way)})
        args.push_back(a);
    const fs::path output = dir.Path() / "output.txt";
    const int status = Run(args, output);
    const std::string said = zemtar_test::ReadBytes(output.string());
    EXPECT_EQ(status, 0) << said;
#if !defined(_WIN32)
    // Under Wine the emulator may speak for itself; the status is the probe's.
    EXPECT_EQ(said, "");
#endif
}

class ExitWithoutWep : public ::testing::TestWithParam<TCase> {};

TEST_P(ExitWithoutWep, EndsWithStatusZeroAndNoError) { ExpectCleanExit(GetParam(), {}); }

INSTANTIATE_TEST_SUITE_P(Ways, ExitWithoutWep, ::testing::ValuesIn(Cases({"", "p", "r", "pr", "ps", "psr"})),
                         [](const auto& info) { return Name(info.param); });

#if defined(ZEMTAR_VALGRIND) && !defined(__SANITIZE_ADDRESS__)
class ExitWithoutWepUnderMemcheck : public ::testing::TestWithParam<TCase> {};

// Any invalid access, and any block the exit leaves unfreed, is an error.
TEST_P(ExitWithoutWepUnderMemcheck, EndsWithStatusZeroAndNoError)
{
    ExpectCleanExit(GetParam(),
                    {ZEMTAR_VALGRIND, "-q", "--error-exitcode=99", "--leak-check=full",
                     "--errors-for-leak-kinds=definite,indirect", "--show-leak-kinds=definite,indirect"});
}

// The forms alive without a script, alive after a showing, and released.
INSTANTIATE_TEST_SUITE_P(Ways, ExitWithoutWepUnderMemcheck, ::testing::ValuesIn(Cases({"", "ps", "psr"})),
                         [](const auto& info) { return Name(info.param); });
#endif

} // namespace
