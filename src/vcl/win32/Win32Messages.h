#pragma once
// Window messages that our own windows answer, so that what a drawn control
// shows can be read as a system control's is. Plain Win32 only: a program
// outside the library (the paint benchmark) reads them too.
#include <windows.h>

namespace vcl::win32 {

enum : UINT {
    ZM_GETCOUNT = WM_APP + 0x40, // items of a tab strip
    ZM_GETTEXT,                  // wParam index, lParam std::string*
    ZM_GETCURSEL,
    ZM_GETITEMRECT, // wParam index, lParam RECT*
    ZM_POSTED,      // the message window: one posted layer message
    ZM_GETDRAWN,    // wParam index, lParam TDrawnControl*: a control the window draws; TRUE when there is one
};

// A control without a window of its own, as its parent window shows it: the
// window class and style it would have as a window of its own, and its place
// in the parent's client area.
struct TDrawnControl {
    char Class[32];
    char Text[256];
    DWORD Style;
    RECT Place;
};

} // namespace vcl::win32
