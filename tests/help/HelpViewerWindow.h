#pragma once
// What Wine's help viewer shows, read from its window: the first line of the
// text window is the topic's title (the caption is always the viewer's own).
#include <windows.h>

#include <string>

#include "support/WindowsPath.h"

namespace helpviewer {

inline BOOL CALLBACK FindTopicText(HWND window, LPARAM found)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name).rfind("RichEdit", 0) != 0)
        return TRUE;
    char text[512] = {};
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    std::string line(text);
    line = line.substr(0, line.find_first_of("\r\n"));
    *reinterpret_cast<std::string*>(found) = line;
    return FALSE;
}

inline HWND Viewer() { return FindWindowA("MS_WINHELP", nullptr); }

// The title of the topic that the viewer shows, or "" while it shows none.
inline std::string ShownTitle()
{
    std::string title;
    for (HWND viewer = nullptr; (viewer = FindWindowExA(nullptr, viewer, "MS_WINHELP", nullptr));) {
        EnumChildWindows(viewer, FindTopicText, reinterpret_cast<LPARAM>(&title));
        if (!title.empty())
            break;
    }
    return title;
}

// A Linux path reaches the help engine as the drive that maps the root.
using zemtar_test::WindowsPath;

} // namespace helpviewer
