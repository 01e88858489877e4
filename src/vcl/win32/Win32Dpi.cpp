/*
 * Finds user32's per-monitor DPI calls once, at run time, and answers DPI questions through them;
 * where one is absent or fails, the primary screen's device caps and a frame scaled in proportion
 * stand in. A nesting counter and the thread's saved awareness let scopes open inside each other,
 * as when AdjustForDpi calls SystemDpi. The two Follow functions pass a window's DPI on to the
 * form's ChangeScale, inside Guarded.
 */
#include "vcl/win32/Win32Dpi.h"

#include "vcl/win32/Win32Backend.h"

namespace vcl::win32 {

namespace {

using TSetContext = void*(WINAPI*)(void*);
using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TGetDpiForSystem = UINT(WINAPI*)();
using TAdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using TIsValidContext = BOOL(WINAPI*)(void*);

// The awareness contexts by their documented values.
void* const kPerMonitorV2 = reinterpret_cast<void*>(static_cast<INT_PTR>(-4));
void* const kPerMonitor = reinterpret_cast<void*>(static_cast<INT_PTR>(-3));

struct TDpiApi {
    TSetContext SetContext = nullptr;
    TGetDpiForWindow ForWindow = nullptr;
    TGetDpiForSystem ForSystem = nullptr;
    TAdjustForDpi Adjust = nullptr;
    void* Context = nullptr; // the best one this system knows
};

template <class F>
F Find(HMODULE user32, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

const TDpiApi& Api()
{
    static const TDpiApi api = [] {
        TDpiApi a;
        HMODULE user32 = GetModuleHandleA("user32.dll");
        if (!user32)
            return a;
        a.SetContext = Find<TSetContext>(user32, "SetThreadDpiAwarenessContext");
        a.ForWindow = Find<TGetDpiForWindow>(user32, "GetDpiForWindow");
        a.ForSystem = Find<TGetDpiForSystem>(user32, "GetDpiForSystem");
        a.Adjust = Find<TAdjustForDpi>(user32, "AdjustWindowRectExForDpi");
        if (auto valid = Find<TIsValidContext>(user32, "IsValidDpiAwarenessContext"))
            a.Context = valid(kPerMonitorV2) ? kPerMonitorV2 : valid(kPerMonitor) ? kPerMonitor : nullptr;
        // Neither context is known here, so the setter is dropped even if it was found.
        // EnterDpiAwareness can then test this one pointer.
        if (!a.Context)
            a.SetContext = nullptr;
        return a;
    }();
    return api;
}

int depth = 0;
void* outer = nullptr; // the thread's awareness before the outermost enter

} // namespace

void EnterDpiAwareness()
{
    // Only the step from 0 to 1 switches the thread; a nested enter just counts. The counter and
    // the saved context are plain globals, so enters and leaves must pair up on one thread.
    if (depth++ > 0)
        return;
    if (const TDpiApi& api = Api(); api.SetContext)
        outer = api.SetContext(api.Context);
}

void LeaveDpiAwareness()
{
    if (--depth > 0)
        return;
    // Null when there was no setter or the switch failed, so a non-null value also proves that the
    // setter exists.
    if (outer)
        Api().SetContext(outer);
    outer = nullptr;
}

int SystemDpi()
{
    // An unaware thread would be told 96 whatever the screen's real scale.
    TDpiScope aware;
    if (const TDpiApi& api = Api(); api.ForSystem)
        if (const UINT dpi = api.ForSystem())
            return static_cast<int>(dpi);
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    // A positive result is guaranteed, because AdjustForDpi divides by it.
    return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND hwnd)
{
    if (const TDpiApi& api = Api(); api.ForWindow && hwnd)
        if (const UINT dpi = api.ForWindow(hwnd))
            return static_cast<int>(dpi);
    return SystemDpi();
}

void AdjustForDpi(RECT& r, DWORD style, DWORD exStyle, int dpi)
{
    TDpiScope aware;
    const TDpiApi& api = Api();
    if (api.Adjust && api.Adjust(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        return;
    // The frame at the system's DPI, in proportion elsewhere.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // Adjusting an empty rectangle leaves the bare border widths, with left and top negative, so
    // adding them grows r outwards. With a system DPI of 96 and dpi 144, a left border of -8
    // becomes -12.
    const int system = SystemDpi();
    r.left += MulDiv(frame.left, dpi, system);
    r.top += MulDiv(frame.top, dpi, system);
    r.right += MulDiv(frame.right, dpi, system);
    r.bottom += MulDiv(frame.bottom, dpi, system);
}

int PpiOf(const TControl& control) { return vcl::PpiOf(control.ParentForm()); }
int ScaledFor(const TControl& control, int designed) { return vcl::ScaledFor(control.ParentForm(), designed); }

void FollowWindowDpi(TForm& form, HWND hwnd)
{
    // A form scaled to what the screen driver does not report (a script's
    // ppi) stays as it is; only a monitor of its own moves it.
    const int dpi = WindowDpi(hwnd);
    if (dpi == form.ScaledPixelsPerInch() || dpi == SystemDpi())
        return;
    Guarded([&] { form.ChangeScale(dpi); });
}

void FollowDpiChanged(TForm& form, WPARAM wp, LPARAM lp)
{
    const int dpi = HIWORD(wp);
    const RECT suggested = *reinterpret_cast<const RECT*>(lp);
    Guarded([&] {
        // Scaling comes first, since the Width and Height read below must be the new ones; the
        // suggested size is not used.
        form.ChangeScale(dpi);
        // Where the system suggests: a window that crossed between two
        // monitors stays on the one whose DPI it now has.
        form.SetBounds(suggested.left, suggested.top, form.Width(), form.Height());
    });
}

int TWin32ScreenDriver::Width() const
{
    // Without the scope, an unaware thread could get a size already divided by the screen's scale.
    TDpiScope aware;
    return GetSystemMetrics(SM_CXSCREEN);
}

int TWin32ScreenDriver::Height() const
{
    TDpiScope aware;
    return GetSystemMetrics(SM_CYSCREEN);
}

int TWin32ScreenDriver::PixelsPerInch() const { return SystemDpi(); }

} // namespace vcl::win32
