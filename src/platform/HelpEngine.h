#pragma once
// The help engine, which shows topics of a help file on request.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Commands of the help engine. The names differ from the Windows macros so
// that both can be seen in one translation unit.
constexpr unsigned HelpCommandContext = 1; // Data: a context number.
constexpr unsigned HelpCommandQuit = 2; // Data: 0. The file may be closed.
constexpr unsigned HelpCommandContents = 3; // Data: 0.

struct THelpRequest {
    std::uintptr_t Window;
    std::string File;
    unsigned Command;
    std::uint32_t Data;

    bool operator==(const THelpRequest&) const = default;
};

// Asks the help engine to carry out one command; true when it accepted it.
bool WinHelp(std::uintptr_t window, const char* helpFile, unsigned command, std::uint32_t data);

// Why the last request could not be shown, in words for the user, where
// the platform's engine does not tell the user itself; empty when it could,
// or when nothing is known. The caller shows it.
std::string HelpFailure();

// Every request made in this process, oldest first, so automation and the host can see them.
const std::vector<THelpRequest>& HelpRequests();
// Forgets them, and frees what held them: the library's exit calls it last.
void ClearHelpRequests();

// Whether requests also go to a real viewer where the platform has one; off
// while automation plays the user, so that no viewer window opens in tests.
void SetHelpViewerEnabled(bool enabled);

// The call that hands a request to the platform's viewer (on Windows, WinHelpA).
// Tests put their own in its place to see what reaches it; null restores it.
using THelpViewerCall = bool (*)(std::uintptr_t window, const char* helpFile, unsigned command, std::uint32_t data);
void SetHelpViewerCall(THelpViewerCall call);

#if !defined(_WIN32)
// Where a request leads in the HTML help, which lies in help/ beside the help
// file. Its pages.txt names the page of the contents ("contents PAGE") and the
// page and anchor of each context number ("NUMBER PAGE#ANCHOR"). File is
// empty when the request leads to no page.
struct THelpPage {
    std::string File;
    std::string Anchor;

    bool operator==(const THelpPage&) const = default;
};

THelpPage HelpPageFor(const std::string& helpFile, unsigned command, std::uint32_t data);

// The page found for each request of HelpRequests(), in the same order.
// Where a desktop session is present (DISPLAY or WAYLAND_DISPLAY set), the
// default viewer call opens that page with xdg-open, if the viewer is enabled.
const std::vector<THelpPage>& HelpPages();
#endif

} // namespace platform
