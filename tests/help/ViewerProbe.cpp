// Asks the system's help engine for the contents and for each topic that the
// dialog asks for, as the dialog does, and reads the topic shown back from
// the viewer's window: the first line of its text is the topic's title.
#include <windows.h>

#include <cstdio>
#include <string>

#include "HelpViewerWindow.h"

namespace {

struct TRequest {
    UINT Command;
    DWORD Data;
    const char* Title;
};

const TRequest Requests[] = {
    {HELP_CONTENTS, 0, "Ondrik Zemtar Help"},           {HELP_CONTEXT, 101, "Chapter 10: Getting help"},
    {HELP_CONTEXT, 104, "Chapter 9: The ? page"},       {HELP_CONTEXT, 201, "Chapter 1: The pages of the dialog"},
    {HELP_CONTEXT, 206, "Chapter 8: Removing a frame"}, {HELP_CONTEXT, 301, "Chapter 2: The Width page"},
    {HELP_CONTEXT, 401, "Chapter 3: The Height page"},  {HELP_CONTEXT, 501, "Chapter 4: The Horz page"},
    {HELP_CONTEXT, 601, "Chapter 5: The Vert page"},
};

// Waits, for up to 20 seconds, until the viewer shows the wanted topic.
std::string WaitForTitle(const std::string& wanted)
{
    std::string shown;
    for (int i = 0; i < 200 && (shown = helpviewer::ShownTitle()) != wanted; ++i)
        Sleep(100);
    return shown;
}

// The help engine starts the viewer when none runs, but gives up if its
// window takes more than a moment to come; so it is asked again, only once
// the viewer's window is there, or more and more viewers would start.
bool Ask(const std::string& file, UINT command, DWORD data)
{
    if (WinHelpA(nullptr, file.c_str(), command, data))
        return true;
    for (int i = 0; i < 600 && !helpviewer::Viewer(); ++i)
        Sleep(100);
    return helpviewer::Viewer() && WinHelpA(nullptr, file.c_str(), command, data);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_viewer_probe HELPFILE\n");
        return 2;
    }
    const std::string file = helpviewer::WindowsPath(argv[1]);
    int failures = 0;
    for (const TRequest& request : Requests) {
        bool accepted = Ask(file, request.Command, request.Data);
        std::string shown = WaitForTitle(request.Title);
        bool ok = accepted && shown == request.Title;
        failures += ok ? 0 : 1;
        std::printf("%s %lu: %s%s\n", request.Command == HELP_CONTENTS ? "HELP_CONTENTS" : "HELP_CONTEXT",
                    static_cast<unsigned long>(request.Data), shown.c_str(),
                    ok ? "" : (std::string(" (expected ") + request.Title + ")").c_str());
    }
    // The viewer must end with the test, or the Wine session would wait for it.
    WinHelpA(nullptr, file.c_str(), HELP_QUIT, 0);
    for (int i = 0; i < 100 && helpviewer::Viewer(); ++i)
        Sleep(100);
    std::printf("%d of %zu requests showed their topic\n", static_cast<int>(std::size(Requests)) - failures,
                std::size(Requests));
    return failures == 0 ? 0 : 1;
}
