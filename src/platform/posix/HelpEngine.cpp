#include "platform/HelpEngine.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// The engine keeps every request so that the host, or a test, can act on it,
// and finds the HTML page that the request leads to. On a desktop the
// default viewer call opens that page in the desktop's own viewer.
namespace platform {
namespace {

// Made on first use and freed by ClearHelpRequests: a form that goes at the
// library's exit still tells the engine, whichever static objects are gone.
struct TRecord {
    std::vector<THelpRequest> Requests;
    std::vector<THelpPage> Pages;
    // Why the last request could not be shown.
    std::string Failure;
};
TRecord* record = nullptr;

TRecord& Record()
{
    if (!record)
        record = new TRecord;
    return *record;
}

std::vector<THelpRequest>& Requests() { return Record().Requests; }

std::vector<THelpPage>& Pages() { return Record().Pages; }

bool DesktopPresent()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && value[0])
            return true;
    }
    return false;
}

std::string FindInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string FileUrl(const THelpPage& page)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : std::filesystem::absolute(page.File).string()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~')
            url += static_cast<char>(c);
        else
            url += {'%', hex[c >> 4], hex[c & 15]};
    }
    return page.Anchor.empty() ? url : url + "#" + page.Anchor;
}

// Starts the program with one argument, no shell between, and does not
// wait for it: a child of a child, so that it leaves no zombie behind in the
// host and no thread waiting in a library that may be unloaded. The program
// gets none of the host's files (an office's sockets and documents), signal
// mask or ignored signals. Between fork and exec only calls that are safe in
// a child of a threaded host are made.
bool Launch(const std::string& program, const std::string& argument)
{
    std::string file = FindInPath(program);
    if (file.empty())
        return false;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    const long openMax = sysconf(_SC_OPEN_MAX);
    const int lastFd = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) - 1 : 65535;
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
            if (close_range(3, ~0u, 0) != 0)
#endif
                for (int fd = 3; fd <= lastFd; ++fd)
                    close(fd);
            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;
            for (int signal = 1; signal < NSIG; ++signal)
                sigaction(signal, &byDefault, nullptr);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execv(file.c_str(), argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The help's map of requests to pages, in the folder of pages beside the help file.
std::filesystem::path HelpMapOf(const std::string& helpFile)
{
    return std::filesystem::path(helpFile).parent_path() / "help" / "pages.txt";
}

bool DesktopViewer(std::uintptr_t, const char* helpFile, unsigned command, std::uint32_t data)
{
    // Without a desktop there is nowhere to show a page; the request stays recorded.
    if (!DesktopPresent() || command == HelpCommandQuit)
        return true;
    // A desktop has no help engine of its own to say what went wrong, as
    // the Windows one does: the reason goes to the caller.
    const std::filesystem::path map = HelpMapOf(helpFile);
    THelpPage page = HelpPageFor(helpFile, command, data);
    if (!std::filesystem::is_regular_file(map)) {
        Record().Failure = "Cannot find the help file " + map.string() + ".";
        return false;
    }
    if (page.File.empty()) {
        Record().Failure = "The help file " + map.string() + " has no topic for this request (" +
            (command == HelpCommandContents ? std::string("contents") : "context " + std::to_string(data)) + ").";
        return false;
    }
    if (!std::filesystem::is_regular_file(page.File)) {
        Record().Failure = "Cannot find the help page " + page.File + ".";
        return false;
    }
    if (FindInPath("xdg-open").empty()) {
        Record().Failure = "Cannot open the help page " + page.File +
            ": xdg-open, which shows it in the desktop's browser, "
            "is not installed.";
        return false;
    }
    return Launch("xdg-open", FileUrl(page));
}

THelpViewerCall viewer = DesktopViewer;
bool viewerEnabled = true;

} // namespace

THelpPage HelpPageFor(const std::string& helpFile, unsigned command, std::uint32_t data)
{
    std::string key;
    if (command == HelpCommandContents)
        key = "contents";
    else if (command == HelpCommandContext)
        key = std::to_string(data);
    else
        return {};
    const std::filesystem::path mapFile = HelpMapOf(helpFile);
    const std::filesystem::path dir = mapFile.parent_path();
    std::ifstream map(mapFile);
    for (std::string line; std::getline(map, line);) {
        std::istringstream words(line);
        std::string name, target;
        if (!(words >> name >> target) || name != key)
            continue;
        auto hash = target.find('#');
        THelpPage page{(dir / target.substr(0, hash)).lexically_normal().string(), ""};
        if (hash != std::string::npos)
            page.Anchor = target.substr(hash + 1);
        return page;
    }
    return {};
}

bool WinHelp(std::uintptr_t window, const char* helpFile, unsigned command, std::uint32_t data)
{
    Record().Failure.clear();
    Requests().push_back(THelpRequest{window, helpFile ? helpFile : "", command, data});
    Pages().push_back(helpFile && helpFile[0] ? HelpPageFor(helpFile, command, data) : THelpPage{});
    // Without a file there is nothing to open; the request is still kept.
    if (helpFile == nullptr || helpFile[0] == '\0')
        return false;
    return !viewerEnabled || viewer(window, helpFile, command, data);
}

std::string HelpFailure() { return record ? record->Failure : std::string(); }

const std::vector<THelpRequest>& HelpRequests() { return Requests(); }

const std::vector<THelpPage>& HelpPages() { return Pages(); }

void ClearHelpRequests()
{
    delete record;
    record = nullptr;
}

void SetHelpViewerEnabled(bool enabled) { viewerEnabled = enabled; }

void SetHelpViewerCall(THelpViewerCall call) { viewer = call ? call : DesktopViewer; }

} // namespace platform
