// The native back-end's windows: peers by control kind, the dialog frame's
// size, and the hint window.
#include "vcl/win32/Win32Backend.h"

namespace vcl::win32 {

namespace {

constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME;
constexpr int kHintPad = 2;
// The font of the hint now showing, and the scale of its form.
TFont hintFont = HintFontFor(nullptr);
int hintPpi = 96;

LRESULT CALLBACK HintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
        char text[512];
        GetWindowTextA(hwnd, text, sizeof text);
        HGDIOBJ old = SelectObject(dc, FontFor(hintFont, hintPpi));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        InflateRect(&r, -kHintPad, 0);
        DrawTextA(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

} // namespace

TWin32WindowDriver::~TWin32WindowDriver()
{
    if (hintWindow_)
        DestroyWindow(hintWindow_);
    // The last of our windows is gone: our classes may go too.
    FreeDrawingObjects();
}

// Tried in order, with MakeStaticPeer taking whatever is left. A new kind of control that needs
// its own peer must be tested before that last line, or it gets a plain one.
std::unique_ptr<IControlPeer> TWin32WindowDriver::CreatePeer(TControl& control)
{
    if (auto* form = dynamic_cast<TForm*>(&control))
        return MakeFormPeer(*form);
    if (dynamic_cast<TCheckBox*>(&control) || dynamic_cast<TGroupBox*>(&control) || dynamic_cast<TBitBtn*>(&control))
        return MakeButtonPeer(control);
    if (auto* box = dynamic_cast<TComboBox*>(&control))
        return MakeComboPeer(*box);
    if (auto* spin = dynamic_cast<TSpinButton*>(&control))
        return MakeSpinPeer(*spin);
    if (auto* tabs = dynamic_cast<TTabSet*>(&control))
        return MakeTabSetPeer(*tabs);
    return MakeStaticPeer(control);
}

int TWin32WindowDriver::FrameWidth(int ppi) const
{
    // An empty client area grown by the frame leaves the frame's share alone: -3..3 would give 6.
    // The styles must be those the forms are made with.
    RECT r{0, 0, 0, 0};
    AdjustForDpi(r, kFormStyle, kFormExStyle, ppi);
    return r.right - r.left;
}

int TWin32WindowDriver::FrameHeight(int ppi) const
{
    RECT r{0, 0, 0, 0};
    AdjustForDpi(r, kFormStyle, kFormExStyle, ppi);
    return r.bottom - r.top;
}

HWND TWin32WindowDriver::HintWindow()
{
    if (!hintWindow_) {
        hintWindow_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, ContainerClass(), "",
                                      WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr, Module(), nullptr);
        // The window is made with the container class, so its procedure is swapped here for
        // HintProc to get its messages.
        SetWindowLongPtrA(hintWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HintProc));
    }
    return hintWindow_;
}

void TWin32WindowDriver::ShowHintFor(TControl* control, const std::string& text)
{
    TPeer* peer = TPeer::Of(control);
    if (!peer || !peer->ShowingHwnd()) {
        if (hintWindow_) {
            ShowWindow(hintWindow_, SW_HIDE);
            SetWindowTextA(hintWindow_, "");
        }
        return;
    }
    TDpiScope aware;
    hintFont = HintFontFor(control->ParentForm());
    hintPpi = PpiOf(*control);
    HWND hint = HintWindow();
    SetWindowTextA(hint, text.c_str());
    HDC dc = GetDC(hint);
    HGDIOBJ old = SelectObject(dc, FontFor(hintFont, hintPpi));
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(dc, old);
    ReleaseDC(hint, dc);
    // Under the control, where the pointer would have come to rest.
    const RECT r = peer->ScreenRect();
    int x = r.left, y = r.bottom + 2;
    POINT cursor;
    if (!EventLoop().Automated() && GetCursorPos(&cursor) && PtInRect(&r, cursor)) {
        x = cursor.x;
        y = cursor.y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
    }
    SetWindowPos(hint, HWND_TOPMOST, x, y, s.cx + 2 * kHintPad + 2, s.cy + 4, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(hint, nullptr, TRUE);
}

std::string TWin32WindowDriver::ShownHint() const
{
    // A hidden hint counts as none, whatever text the window holds.
    if (!hintWindow_ || !IsWindowVisible(hintWindow_))
        return {};
    char text[512] = {};
    GetWindowTextA(hintWindow_, text, sizeof text);
    return text;
}

} // namespace vcl::win32
