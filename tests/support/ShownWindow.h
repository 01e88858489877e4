#pragma once
// The calling thread's visible top-level window with the caption given, as
// the user sees it; null when none shows.
#if defined(_WIN32)
#include <windows.h>

#include <string>

namespace zemtar_test {

namespace shown_window_detail {

struct TFind {
    const char* Caption;
    HWND Found = nullptr;
};

// A named CALLBACK: the 32-bit system calls it stdcall, which no lambda is.
inline BOOL CALLBACK FindShown(HWND window, LPARAM context)
{
    auto* f = reinterpret_cast<TFind*>(context);
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    if (IsWindowVisible(window) && std::string(text) == f->Caption) {
        f->Found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace shown_window_detail

inline HWND ShownWindow(const char* caption)
{
    shown_window_detail::TFind find{caption};
    EnumThreadWindows(GetCurrentThreadId(), shown_window_detail::FindShown, reinterpret_cast<LPARAM>(&find));
    return find.Found;
}

} // namespace zemtar_test
#endif
