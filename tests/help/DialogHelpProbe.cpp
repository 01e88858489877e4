// F1 in the running dialog, as a user presses it: the library, loaded as a
// host loads it and with no script playing, shows its dialog; a user played
// from a timer of the dialog's own thread tabs to WidthDDB and presses F1,
// then waits for the help viewer to show the Width topic and leaves the
// dialog with Esc, the viewer still open. The keys go through the system's
// input. The host then removes the add-in: the dialog, going, tells the help
// engine that the file may close, and the viewer must go.
//   help_dialog_probe ZEMTAR.DLL ZEMTAR.HLP
// Exits 0 when the viewer showed the topic, the dialog ended with Exit and
// the viewer closed once the dialog was gone.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "HelpViewerWindow.h"
#include "support/TempDir.h"
#include "zemtar/ZemtarExports.h"

namespace {

namespace fs = std::filesystem;

constexpr char kWidthTitle[] = "Chapter 2: The Width page";
constexpr int kTickMs = 50;

enum class TStep { FindDialog, TabToWidthList, WaitForTopic, Leave, Done };

struct TUser {
    TStep Step = TStep::FindDialog;
    HWND Dialog = nullptr;
    int Ticks = 0; // in the current step
    int Tabs = 0;
    int Presses = 0; // of F1
    std::string Shown; // the viewer's topic when it was checked
    bool SawTopic = false;
    std::string Failure;
};
TUser user;

BOOL CALLBACK FindShownDialog(HWND window, LPARAM found)
{
    if (IsWindowVisible(window) && (GetWindowLongA(window, GWL_STYLE) & WS_CAPTION)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// A key as the keyboard sends it, to the dialog made the foreground window
// first, as a click on it would.
void Press(WORD key)
{
    SetForegroundWindow(user.Dialog);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

bool FocusIsWidthList()
{
    HWND focus = GetFocus();
    char name[32] = {};
    if (focus)
        GetClassNameA(focus, name, sizeof name);
    return focus && IsWindowVisible(focus) && GetAncestor(focus, GA_ROOT) == user.Dialog &&
        _stricmp(name, "ComboBox") == 0;
}

void Next(TStep step)
{
    user.Step = step;
    user.Ticks = 0;
}

void Fail(const std::string& why)
{
    if (user.Failure.empty())
        user.Failure = why;
    if (HWND viewer = helpviewer::Viewer())
        PostMessageA(viewer, WM_CLOSE, 0, 0);
    Next(TStep::Leave);
}

void CALLBACK UserStep(HWND, UINT, UINT_PTR, DWORD)
{
    ++user.Ticks;
    switch (user.Step) {
    case TStep::FindDialog:
        EnumThreadWindows(GetCurrentThreadId(), FindShownDialog, reinterpret_cast<LPARAM>(&user.Dialog));
        if (user.Dialog)
            Next(TStep::TabToWidthList);
        else if (user.Ticks > 200)
            Fail("the dialog never showed");
        break;
    case TStep::TabToWidthList:
        if (FocusIsWidthList()) {
            Press(VK_F1);
            ++user.Presses;
            Next(TStep::WaitForTopic);
        } else if (user.Tabs++ < 30) {
            Press(VK_TAB);
        } else {
            Fail("Tab never reached WidthDDB");
        }
        break;
    case TStep::WaitForTopic:
        user.Shown = helpviewer::ShownTitle();
        if (user.Shown == kWidthTitle) {
            user.SawTopic = true;
            Next(TStep::Leave);
        } else if (user.Ticks == 8000 / kTickMs && user.Presses == 1) {
            // The help engine gives up on a viewer that starts slowly; the
            // user presses F1 again once its window is there.
            if (helpviewer::Viewer() && FocusIsWidthList()) {
                Press(VK_F1);
                ++user.Presses;
            }
        } else if (user.Ticks > 30000 / kTickMs) {
            Fail(helpviewer::Viewer() ? "the viewer did not show the Width topic" : "no help viewer opened");
        }
        break;
    case TStep::Leave:
        if (user.Ticks == 1)
            Press(VK_ESCAPE);
        else if (user.Ticks > 5000 / kTickMs) {
            // Esc did not end the showing: end it however a window ends.
            PostMessageA(user.Dialog, WM_CLOSE, 0, 0);
            if (user.Failure.empty())
                user.Failure = "Esc did not end the dialog";
            Next(TStep::Done);
        }
        break;
    case TStep::Done:
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: help_dialog_probe ZEMTAR.DLL ZEMTAR.HLP\n");
        return 2;
    }
    // The library and its help in a directory of their own, where its
    // settings file may land.
    const zemtar_test::TTempDir dir("zemtar-f1-");
    const fs::path help = helpviewer::WindowsPath(argv[2]);
    const fs::path library = dir.Copy(helpviewer::WindowsPath(argv[1]), "ZEMTAR.DLL");
    dir.Copy(help, "ZEMTAR.HLP");
    if (const fs::path contents = fs::path(help).replace_extension(".cnt"); fs::exists(contents))
        dir.Copy(contents, "ZEMTAR.cnt");

    TZemtarLibrary lib;
    if (std::string error; !lib.Load(library.string(), error)) {
        std::fprintf(stderr, "help_dialog_probe: %s\n", error.c_str());
        return 2;
    }
    lib.AutoOpen(0);
    lib.ParamsIn(0, 0, 1, "1.5\"", 1, "2\"", "Left", 0, "0.13\"", "Top", 0, "0\"", 0, 0);
    const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, UserStep);
    const int result = lib.Dlg(0);
    KillTimer(nullptr, timer);
    lib.AutoRemove();
    lib.Dispatch();
    // The viewer had its file from the dialog, which is gone now.
    bool viewerWent = !user.SawTopic;
    for (int waited = 0; !viewerWent && waited < 10000; waited += kTickMs) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        viewerWent = helpviewer::Viewer() == nullptr;
        if (!viewerWent)
            Sleep(kTickMs);
    }
    if (!viewerWent) {
        if (user.Failure.empty())
            user.Failure = "the viewer stayed open after the dialog had gone";
        PostMessageA(helpviewer::Viewer(), WM_CLOSE, 0, 0);
    }
    lib.Wep(0);
    lib.Unload();

    std::printf("Tab pressed %d times to reach WidthDDB; F1 pressed %d times\n", user.Tabs, user.Presses);
    std::printf("the viewer showed: %s\n", user.Shown.empty() ? "nothing" : user.Shown.c_str());
    std::printf("ODZEMTARDLG returned %d\n", result);
    std::printf("the viewer went with the dialog: %s\n", viewerWent ? "yes" : "no");
    if (!user.Failure.empty())
        std::printf("failed: %s\n", user.Failure.c_str());
    const bool ok = user.Failure.empty() && user.SawTopic && viewerWent && result == ZemtarResultExit;
    return ok ? 0 : 1;
}
