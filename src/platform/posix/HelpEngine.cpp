#include "platform/HelpEngine.h"

// There is no help viewer here: the engine keeps every request so that the
// host, or a test, can act on it.
namespace platform {
namespace {

std::vector<THelpRequest>& Requests() {
    static std::vector<THelpRequest> requests;
    return requests;
}

bool NoViewer(std::uintptr_t, const char*, unsigned, std::uint32_t) { return true; }

THelpViewerCall viewer = NoViewer;
bool viewerEnabled = true;

} // namespace

bool WinHelp(std::uintptr_t window, const char* helpFile, unsigned command, std::uint32_t data) {
    Requests().push_back(THelpRequest{window, helpFile ? helpFile : "", command, data});
    // Without a file there is nothing to open; the request is still kept.
    if (helpFile == nullptr || helpFile[0] == '\0')
        return false;
    return !viewerEnabled || viewer(window, helpFile, command, data);
}

const std::vector<THelpRequest>& HelpRequests() { return Requests(); }

void ClearHelpRequests() { Requests().clear(); }

void SetHelpViewerEnabled(bool enabled) { viewerEnabled = enabled; }

void SetHelpViewerCall(THelpViewerCall call) { viewer = call ? call : NoViewer; }

} // namespace platform
