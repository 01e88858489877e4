// Holds the Wine session's desktop for the whole run. Wine ends a desktop's
// process (explorer.exe /desktop) a second after its last other user goes,
// so without a holder every window test starts a new one, and from a 32-bit
// test that 64-bit start runs with address randomisation (see
// scripts/wine-run.sh). Started once without randomisation, it starts the
// desktop the same way, and is ended with the session. It shows no window.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show)
{
    (void)instance;
    (void)previous;
    (void)command;
    (void)show;
    GetDesktopWindow();
    Sleep(INFINITE);
    return 0;
}
