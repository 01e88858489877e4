// A host of plain Xlib, with no GTK, that has X error and I/O error handlers
// of its own, as an office has that saves an emergency copy when the X server
// goes. It runs on a private X server, which it ends where the case says; the
// library shows the dialog on GTK there.
//   zemtar-xlib-host ZEMTAR.so ZEMTAR-gtk.so CASE [ROUNDS]
// errors                      the host's error handler sees the errors on its
//                             own connection before, between and after showings
// gone-between-host-first     the server ends after a showing; the host's
//                             connection notices first
// gone-between-library-first  the server ends after a showing; a person's
//                             showing notices first
// gone-during-script          the server ends while a script plays
// gone-during-person          the server ends while the dialog waits for a person
// Each of these passes only through the host's I/O handler, which ends the
// process with 0.
// gone-between-handler-returns a host with no X connection whose I/O handler
//                             returns: it lives on when the server ends after
//                             a showing, and the library loaded again is headless
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "support/LoadedLibrary.h"
#include "support/PrivateXServer.h"
#include "zemtar/Zemtar.h"

namespace {

const char* library = nullptr;
const char* module = nullptr;

int errorsSeen = 0;
std::atomic<bool> lossExpected{false};
// Where the host is when the loss is news for it.
std::string stage = "starting";

int OnError(Display*, XErrorEvent*)
{
    ++errorsSeen;
    return 0;
}

int OnIOError(Display*)
{
    if (lossExpected) {
        std::printf("the host's I/O handler ran: %s\n", stage.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    std::fprintf(stderr, "zemtar-xlib-host: the host's I/O handler ran too early: %s\n", stage.c_str());
    _exit(1);
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "zemtar-xlib-host: %s\n", why.c_str());
    return 1;
}

// An error on the host's own connection: a request on a window that is gone.
void ProvokeError(Display* x)
{
    const Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, w);
    XMapWindow(x, w);
    XSync(x, False);
}

bool GtkLoaded()
{
    void* h = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

const char kScript[] = "expect focus WidthBox\nclick WidthBtn\nspin NumSB3 up\nexpect NumText.caption \"3.82\"\n"
                       "click NumSetBtn\nclick BtnExit\n";

// A scripted showing; the dialog's result, or -1 with why.
int Play(zemtar_test::TLoadedLibrary& lib, const char* script, std::string& why, ZemtarPrintFn print = nullptr,
         void* context = nullptr)
{
    lib.ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
    if (lib.ScriptStart(script, "host", print, context) != 0) {
        why = lib.ScriptError();
        return -1;
    }
    const int result = lib.Dlg(0);
    if (lib.ScriptFinish() != 0)
        why = lib.ScriptError();
    return result;
}

int Errors(Display* x)
{
    ProvokeError(x);
    if (errorsSeen != 1)
        return Fail("before any showing the host's handler saw " + std::to_string(errorsSeen) + " errors of 1");
    {
        zemtar_test::TLibraryCopy lib(library, zemtar_test::kHostEntries, {module});
        lib.AutoOpen(0);
        for (int showing = 1; showing <= 2; ++showing) {
            std::string why;
            if (const int result = Play(lib, showing == 1 ? kScript : "click BtnExit\n", why);
                result != ZemtarResultExit || !why.empty())
                return Fail("showing " + std::to_string(showing) + " ended with " + std::to_string(result) + " " + why);
            if (!GtkLoaded())
                return Fail("the dialog did not show on GTK");
            ProvokeError(x);
            if (errorsSeen != 1 + showing)
                return Fail("after showing " + std::to_string(showing) + " the host's handler saw " +
                            std::to_string(errorsSeen) + " errors of " + std::to_string(1 + showing));
        }
    }
    // The library gone, its module stays, and so do the host's handlers.
    ProvokeError(x);
    if (errorsSeen != 4)
        return Fail("after the library's unloading the host's handler saw " + std::to_string(errorsSeen) +
                    " errors of 4");
    std::printf("the host's handler saw its 4 errors\n");
    return 0;
}

// The host's next request finds the server gone: only its I/O handler ends this.
int HostNotices(Display* x, const std::string& what)
{
    stage = what;
    lossExpected = true;
    XSync(x, False);
    return Fail("the host's connection to a server that is gone went on: " + what);
}

// From here on the loss is news for the host's I/O handler.
void ExpectLoss(const char* what)
{
    stage = what;
    lossExpected = true;
}

// A person's showing, which only the server's loss ends.
int PersonsShowing(zemtar_test::TLoadedLibrary& lib)
{
    lib.ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
    return lib.Dlg(0);
}

int GoneBetween(Display* x, zemtar_test::TPrivateXServer& server, bool libraryFirst)
{
    zemtar_test::TLibraryCopy lib(library, zemtar_test::kHostEntries, {module});
    lib.AutoOpen(0);
    std::string why;
    if (const int result = Play(lib, kScript, why); result != ZemtarResultExit || !why.empty())
        return Fail("the first showing ended with " + std::to_string(result) + " " + why);
    server.End();
    if (!libraryFirst)
        return HostNotices(x, "its connection noticed first");
    ExpectLoss("a person's showing noticed first");
    const int result = PersonsShowing(lib);
    return Fail("a person's showing ended with " + std::to_string(result) + " and the host never heard");
}

int GoneDuringScript(zemtar_test::TPrivateXServer& server)
{
    zemtar_test::TLibraryCopy lib(library, zemtar_test::kHostEntries, {module});
    lib.AutoOpen(0);
    std::string why;
    // The server ends once the script has opened the number editor.
    const int result = Play(
        lib, "print focus\nclick WidthBtn\nspin NumSB3 up\nclick NumSetBtn\nclick BtnExit\n", why,
        +[](void* s, const char* line) {
            if (std::strstr(line, "spin NumSB3")) {
                ExpectLoss("during a script's showing");
                static_cast<zemtar_test::TPrivateXServer*>(s)->End();
            }
        },
        &server);
    return Fail("the script's showing ended with " + std::to_string(result) + " and the host never heard (" + why +
                ")");
}

// Whether a window of the title is mapped on the display.
bool Shows(Display* x, const char* title)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
        return false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        char* name = nullptr;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
            XFetchName(x, children[i], &name)) {
            found = std::strcmp(name, title) == 0;
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

// Another connection of the host's watches for the dialog, and lets go of
// the server before ending it.
std::thread EndWhenShown(zemtar_test::TPrivateXServer& server)
{
    return std::thread([&server] {
        Display* w = XOpenDisplay(server.Name().c_str());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (w && !Shows(w, "Ondrik Zemtar") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (w)
            XCloseDisplay(w);
        ExpectLoss("during a person's showing");
        server.End();
    });
}

int GoneDuringPerson(zemtar_test::TPrivateXServer& server)
{
    std::thread watcher = EndWhenShown(server);
    zemtar_test::TLibraryCopy lib(library, zemtar_test::kHostEntries, {module});
    lib.AutoOpen(0);
    const int result = PersonsShowing(lib);
    watcher.join();
    return Fail("a person's showing ended with " + std::to_string(result) + " and the host never heard");
}

// A host with no X connection of its own whose I/O handler only notes the
// loss and returns: the showing ends, the host lives on, and the library
// loaded again is headless.
int lossesNoted = 0;

int OnIOErrorNoted(Display*)
{
    ++lossesNoted;
    return 0;
}

int GoneWithHandlerReturning(zemtar_test::TPrivateXServer& server)
{
    XSetIOErrorHandler(&OnIOErrorNoted);
    std::string why;
    int result = -1;
    {
        zemtar_test::TLibraryCopy lib(library, zemtar_test::kHostEntries, {module});
        lib.AutoOpen(0);
        if (const int first = Play(lib, kScript, why); first != ZemtarResultExit || !why.empty())
            return Fail("the first showing ended with " + std::to_string(first) + " " + why);
        server.End();
        result = PersonsShowing(lib);
    }
    zemtar_test::TLibraryCopy again(library, zemtar_test::kHostEntries, {module});
    again.AutoOpen(0);
    const int headless = Play(again, kScript, why);
    if (lossesNoted < 1 || result != ZemtarResultNone || headless != ZemtarResultExit || !why.empty())
        return Fail("the handler noted " + std::to_string(lossesNoted) + " losses, the showing ended with " +
                    std::to_string(result) + ", the one loaded again with " + std::to_string(headless) + " " + why);
    std::printf("the host heard, lived on, and the library loaded again served headless\n");
    return 0;
}

// One host process: its server, its connection and handlers, the case.
int Host(const std::string& which)
{
    zemtar_test::TPrivateXServer server;
    if (!server.Start()) {
        std::printf("no display for the GTK tests (Xvfb did not start)\n");
        return 0;
    }
    setenv("DISPLAY", server.Name().c_str(), 1);
    setenv("ZEMTAR_BACKEND", "gtk", 1);
    unsetenv("WAYLAND_DISPLAY");
    try {
        if (which == "gone-between-handler-returns")
            return GoneWithHandlerReturning(server);
        Display* x = XOpenDisplay(server.Name().c_str());
        if (!x)
            return Fail("cannot open " + server.Name());
        XSetErrorHandler(&OnError);
        XSetIOErrorHandler(&OnIOError);
        if (which == "errors")
            return Errors(x);
        if (which == "gone-between-host-first")
            return GoneBetween(x, server, false);
        if (which == "gone-between-library-first")
            return GoneBetween(x, server, true);
        if (which == "gone-during-script")
            return GoneDuringScript(server);
        if (which == "gone-during-person")
            return GoneDuringPerson(server);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return Fail("no case " + which);
}

} // namespace

// A loss that GTK may meet anywhere in its work is played in as many host
// processes as ROUNDS says (1 unless given).
int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return Fail("usage: zemtar-xlib-host ZEMTAR.so ZEMTAR-gtk.so CASE [ROUNDS]");
    library = argv[1];
    module = argv[2];
    const int rounds = argc == 5 ? std::atoi(argv[4]) : 1;
    if (rounds <= 1)
        return Host(argv[3]);
    for (int round = 0; round < rounds; ++round) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            _exit(Host(argv[3]));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return Fail("round " + std::to_string(round) + " ended with " +
                        (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                             : "status " + std::to_string(WEXITSTATUS(status))));
    }
    std::printf("%d rounds\n", rounds);
    return 0;
}
