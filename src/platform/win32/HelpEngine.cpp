
#include <windows.h>
// windows.h names a macro like our function.
#undef WinHelp
#include "platform/HelpEngine.h"

// Every request is kept, as on other platforms, and handed to the Windows
// help engine unless automation plays the user.
namespace platform {
namespace {

// Made on first use and freed by ClearHelpRequests, like everything that
// the library's exit reaches.
std::vector<THelpRequest>* requests = nullptr;

std::vector<THelpRequest>& Requests()
{
    if (!requests)
        requests = new std::vector<THelpRequest>;
    return *requests;
}

bool viewerEnabled = true;

bool WindowsHelp(std::uintptr_t window, const char* helpFile, unsigned command, std::uint32_t data)
{
    HWND owner = IsWindow(reinterpret_cast<HWND>(window)) ? reinterpret_cast<HWND>(window) : nullptr;
    return WinHelpA(owner, helpFile, command, static_cast<ULONG_PTR>(data)) != FALSE;
}

THelpViewerCall viewer = WindowsHelp;

} // namespace

bool WinHelp(std::uintptr_t window, const char* helpFile, unsigned command, std::uint32_t data)
{
    Requests().push_back(THelpRequest{window, helpFile ? helpFile : "", command, data});
    if (!helpFile || !helpFile[0])
        return false;
    return !viewerEnabled || viewer(window, helpFile, command, data);
}

const std::vector<THelpRequest>& HelpRequests() { return Requests(); }

void ClearHelpRequests()
{
    delete requests;
    requests = nullptr;
}

// The Windows help engine tells the user itself.
std::string HelpFailure() { return {}; }

void SetHelpViewerEnabled(bool enabled) { viewerEnabled = enabled; }

void SetHelpViewerCall(THelpViewerCall call) { viewer = call ? call : WindowsHelp; }

} // namespace platform
