#pragma once
// Per-monitor DPI where the system offers it. Every function is looked up at
// run time, so the library still loads on a Windows that has none of them;
// there the system's one DPI serves every window.
#include <windows.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace vcl {
class TControl;
class TForm;
} // namespace vcl

namespace vcl::win32 {

// From the outermost enter to its leave, the thread makes and moves windows
// per-monitor DPI aware; the thread's own awareness, the host's, comes back
// after it. The host's process keeps the awareness it chose.
void EnterDpiAwareness();
void LeaveDpiAwareness();
class TDpiScope {
public:
    TDpiScope() { EnterDpiAwareness(); }
    ~TDpiScope() { LeaveDpiAwareness(); }
    TDpiScope(const TDpiScope&) = delete;
    TDpiScope& operator=(const TDpiScope&) = delete;
};

// The primary screen's pixels per inch, as an aware window sees it.
int SystemDpi();
// The pixels per inch of the monitor the window is on.
int WindowDpi(HWND hwnd);
// AdjustWindowRectEx at the given pixels per inch.
void AdjustForDpi(RECT& r, DWORD style, DWORD exStyle, int dpi);

// The pixels per inch the control's form is scaled to, and a length designed
// for the form in those pixels (negative ones, which mean "automatic", stay).
int PpiOf(const TControl& control);
int ScaledFor(const TControl& control, int designed);

// The form's window came up on a monitor other than the primary one, or the
// system says that it moved to one of another DPI (WM_DPICHANGED, with the
// rectangle it suggests): the form is scaled again from its designed lengths
// and placed where the system suggests.
void FollowWindowDpi(TForm& form, HWND hwnd);
void FollowDpiChanged(TForm& form, WPARAM wp, LPARAM lp);

} // namespace vcl::win32
