#pragma once
// Window messages that our own windows answer, so that what a drawn control
// shows can be read as a system control's is. Plain Win32 only: a program
// outside the library (the paint benchmark) reads them too.
#include <windows.h>

namespace vcl::win32 {

enum : UINT {
    ZM_GETCOUNT = WM_APP + 0x40, // items of a tab strip
    ZM_GETTEXT, // wParam index, lParam std::string*
    ZM_GETCURSEL,
    ZM_GETITEMRECT, // wParam index, lParam RECT*
    ZM_POSTED, // the message window: one posted layer message
    ZM_DESCRIBE, // to a form: wParam index, lParam TDrawnControl*; TRUE while there is one
    ZM_REACTIVATE, // to a form: take back the activation the system took during a script
};

// The relations between a label and its control, as accNavigate takes
// them; older SDK headers do not name them.
enum : long {
    ZNAV_LABEL_FOR = 0x1002,
    ZNAV_LABELLED_BY = 0x1003,
};

// One control of a form, as a window: the class and style it has, or would
// have where it has no window of its own or none yet (a label as the STATIC
// it would be), its text and its place in the form's client area. The
// controls come in the form's order, each parent before its children.
struct TDrawnControl {
    char Class[32];
    char Text[256];
    DWORD Style;
    RECT Place;
};

} // namespace vcl::win32
