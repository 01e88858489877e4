// Spin buttons: an upper and a lower half, each drawn as a small push button.
// Pressing and releasing the mouse are the layer's; it repeats the steps.
#include "vcl/win32/Win32Backend.h"

#include <windowsx.h>

namespace vcl::win32 {

namespace {

// Turns mouse messages on one window into up and down presses for the layer, and draws both
// halves. A button down picks the half, records it in pressed_, captures the mouse and calls
// UserPress. Every way out, button up or lost capture, goes through Release, which clears pressed_
// and calls UserRelease. Paint reads pressed_ and focusedHalf_, so each change to them is followed
// by an InvalidateRect.
class TSpinPeer final : public TPeer {
public:
    explicit TSpinPeer(TSpinButton& spin) : TPeer(spin), spin_(spin) { Define(SpinClass(), 0, 0, false); }

    TClickPath ClickPath() const override { return TClickPath::Mouse; }

protected:
    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            RECT r;
            GetClientRect(Hwnd(), &r);
            // Same split as in Paint: at a height of 21 the middle is 10, so y 0 to 9 is up and 10
            // to 20 is down.
            const bool up = GET_Y_LPARAM(lp) < (r.bottom - r.top) / 2;
            pressed_ = up ? 1 : 2;
            focusedHalf_ = pressed_;
            SetCapture(Hwnd());
            InvalidateRect(Hwnd(), nullptr, FALSE);
            UserInput([&] { spin_.UserPress(up); });
            return 0;
        }
        case WM_LBUTTONUP:
            Release();
            return 0;
        case WM_CAPTURECHANGED:
            // Taking the capture again for this same window must not end the press.
            if (reinterpret_cast<HWND>(lp) != Hwnd())
                Release();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(Hwnd(), nullptr, FALSE);
            return TPeer::Proc(msg, wp, lp);
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(Hwnd(), &ps);
            Paint(dc);
            EndPaint(Hwnd(), &ps);
            return 0;
        }
        default:
            return TPeer::Proc(msg, wp, lp);
        }
    }

private:
    void Release()
    {
        if (!pressed_)
            return;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so enters
        // Release again. The nested call finds 0 and returns, and UserRelease runs once a press.
        pressed_ = 0;
        if (GetCapture() == Hwnd())
            ReleaseCapture();
        InvalidateRect(Hwnd(), nullptr, FALSE);
        Guarded([&] { spin_.UserRelease(); });
    }

    void Paint(HDC dc)
    {
        RECT r;
        GetClientRect(Hwnd(), &r);
        const int mid = (r.bottom - r.top) / 2;
        const bool disabled = !IsWindowEnabled(Hwnd());
        for (int half = 1; half <= 2; ++half) {
            RECT h = r;
            if (half == 1)
                h.bottom = mid;
            else
                h.top = mid;
            const bool down = pressed_ == half;
            DrawFrameControl(dc, &h, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
            const TBitmap& g = half == 1 ? spin_.UpGlyph : spin_.DownGlyph;
            const int ppi = PpiOf(spin_);
            // Centres the scaled glyph, one pixel further right when pressed. A glyph 10 wide at
            // 144 ppi becomes 15, so in a half 25 wide it starts at 5, or at 6 when down.
            const int x = h.left + (h.right - h.left - MulDiv(g.Width, ppi, 96)) / 2 + (down ? 1 : 0);
            const int y = h.top + (h.bottom - h.top - MulDiv(g.Height, ppi, 96)) / 2 + (down ? 1 : 0);
            DrawBitmap(dc, g, x, y, 0, g.Width, disabled ? TGlyphLook::Greyed : TGlyphLook::Normal, ppi);
            // The half last pressed shows the focus.
            if (half == focusedHalf_ && GetFocus() == Hwnd()) {
                RECT f = h;
                InflateRect(&f, -3, -3);
                DrawFocusRect(dc, &f);
            }
        }
    }

    TSpinButton& spin_;
    int pressed_ = 0; // 1 the upper half, 2 the lower
    int focusedHalf_ = 1;
};

} // namespace

std::unique_ptr<TPeer> MakeSpinPeer(TSpinButton& spin) { return std::make_unique<TSpinPeer>(spin); }

} // namespace vcl::win32
