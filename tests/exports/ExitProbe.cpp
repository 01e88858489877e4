// A host that never calls WEP: it loads the library by path, opens the
// add-in, makes some calls and then leaves one way or another, without a
// message dispatch in between.
//   zemtar-exit-probe LIBRARY CALLS WAY
// CALLS is any of: p (a frame in and out), s (a showing in which the user
// opens help and applies), r (WDAUTOREMOVE). WAY is return (from main),
// exit (the C library's exit), unload (dlclose, FreeLibrary, then return) or
// thread (the unload from another thread; then, on Windows, every window of
// the main thread gets messages, a broadcast among them, before the return).
// Exits 0 unless a call went wrong; what the library does at its exit shows
// only as a crash or as the memory checker's complaint.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "zemtar/ZemtarExports.h"

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "zemtar-exit-probe: %s\n", why.c_str());
    return 2;
}

#if defined(_WIN32)
BOOL CALLBACK PokeWindow(HWND window, LPARAM)
{
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &answer);
    char text[64];
    GetWindowTextA(window, text, sizeof text);
    return TRUE;
}
#endif

// What a host's message loop and the system do to windows left alive: a
// window whose procedure is gone faults at the first of them.
void PokeWindows()
{
#if defined(_WIN32)
    EnumThreadWindows(GetCurrentThreadId(), PokeWindow, 0);
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer);
    for (MSG msg; PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);)
        DispatchMessageA(&msg);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: zemtar-exit-probe LIBRARY CALLS WAY");
    const std::string calls = argv[2], way = argv[3];
    if (way != "return" && way != "exit" && way != "unload" && way != "thread")
        return Fail("no way out named " + way);

    TZemtarLibrary lib;
    if (std::string error; !lib.Load(argv[1], error))
        return Fail(error);
    if (lib.AutoOpen(0) != 1)
        return Fail("WDAUTOOPEN did not return 1");
    for (char call : calls) {
        switch (call) {
        case 'p': {
            lib.ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
            char b[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE] = {};
            lib.ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
            if (std::string(b[2]) != "3.81")
                return Fail("ODZEMTARPARAMSOUT handed back width " + std::string(b[2]));
            break;
        }
        case 's': {
            const char* script = "tab TabSet1 4\nclick HelpBtn\ntab TabSet1 0\nclick WidthBtn\nspin NumSB3 up\n"
                                 "click BtnApply\nexpect help HELP_CONTENTS 0 \"${MODULEDIR}ZEMTAR.HLP\"";
            if (lib.ScriptStart(script, "probe", nullptr, nullptr) != 0)
                return Fail(lib.ScriptError());
            const int result = lib.Dlg(0);
            if (lib.ScriptFinish() != 0 || result != ZemtarResultApply)
                return Fail("the showing ended with " + std::to_string(result) + ": " + lib.ScriptError());
            break;
        }
        case 'r':
            lib.AutoRemove();
            break;
        default:
            return Fail(std::string("no call named ") + call);
        }
    }
    if (way == "exit")
        std::exit(0);
    if (way == "unload")
        lib.Unload();
    if (way == "thread") {
        std::thread([&lib] { lib.Unload(); }).join();
        PokeWindows();
    }
    return 0;
}
