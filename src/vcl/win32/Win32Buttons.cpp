// BUTTON windows: check boxes (BS_CHECKBOX: the layer decides the state),
// group boxes, and owner-drawn push buttons with a glyph and a caption.
#include "vcl/win32/Win32Backend.h"

#include "vcl/ButtonLayout.h"

namespace vcl::win32 {

namespace {

// Gives check boxes, group boxes and bit buttons native BUTTON windows, while the layer's controls
// keep the state. For check boxes and bit buttons a click comes in through Command and goes on to
// the control's UserClick by way of UserInput. What the layer then reports as changed comes back
// through Apply, which sets the check mark, asks for a repaint or leaves the change to TPeer. The
// button class draws check boxes and group boxes itself; a bit button is painted whole from the
// control's current data on each DrawItem.
class TCheckBoxPeer final : public TPeer {
public:
    explicit TCheckBoxPeer(TCheckBox& box) : TPeer(box), box_(box) { Define("BUTTON", BS_CHECKBOX); }

    void Command(WORD code) override
    {
        if (code == BN_CLICKED)
            UserInput([&] { box_.UserClick(); });
    }

    // Asks the window and not checked_, so automation reads what is really shown.
    bool ShownChecked() const override { return SendMessageA(Hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    TClickPath ClickPath() const override { return TClickPath::Button; }

protected:
    void Created() override
    {
        // A new window starts unchecked, as does checked_, so only a checked box needs a message.
        if (box_.Checked())
            ApplyChecked();
    }

    void Apply(TProp what) override
    {
        if (what == TProp::Checked) {
            // Compared with what the window was last given, so a report without a real change
            // sends nothing.
            if (box_.Checked() != checked_)
                ApplyChecked();
        } else {
            TPeer::Apply(what);
        }
    }

private:
    void ApplyChecked()
    {
        checked_ = box_.Checked();
        TSyncScope sync;
        SendMessageA(Hwnd(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    TCheckBox& box_;
    bool checked_ = false; // what the window was last given
};

class TGroupBoxPeer final : public TPeer {
public:
    // WS_CLIPCHILDREN keeps the background fill below from painting over child windows.
    explicit TGroupBoxPeer(TGroupBox& box) : TPeer(box) { Define("BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN); }

protected:
    // The button class paints into the DC it is given; the labels inside
    // are drawn over it.
    void PaintOwn(HDC dc) override
    {
        CallOld(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        // The system's group box shows no focus: ours marks its caption.
        if (GetFocus() == Hwnd() && !Control().Caption().empty()) {
            const RECT r = CaptionRect(dc);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            DrawFocusRect(dc, &r);
        }
    }

    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            const LRESULT result = TPeer::Proc(msg, wp, lp);
            if (HDC dc = GetDC(Hwnd())) {
                const RECT r = CaptionRect(dc);
                ReleaseDC(Hwnd(), dc);
                InvalidateRect(Hwnd(), &r, TRUE);
            }
            return result;
        }
        case WM_NCHITTEST:
            // A group box lets the mouse through by default; ours takes clicks.
            return HTCLIENT;
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(Hwnd(), &r);
            FillRect(reinterpret_cast<HDC>(wp), &r, FaceBrush());
            return 1;
        }
        default:
            return TPeer::Proc(msg, wp, lp);
        }
    }

private:
    // Where the system draws the caption, in from the frame's left edge by
    // the system's margin, with a pixel of room around it.
    RECT CaptionRect(HDC dc) const
    {
        HGDIOBJ old = SelectObject(dc, FontFor(Control()));
        RECT text{0, 0, 0, 0};
        DrawTextA(dc, Control().Caption().c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        SelectObject(dc, old);
        constexpr int kCaptionLeft = 7;
        return RECT{kCaptionLeft - 1, 0, kCaptionLeft + text.right + 1, text.bottom + 1};
    }
};

class TBitBtnPeer final : public TPeer {
public:
    // It draws its caption in its own font.
    explicit TBitBtnPeer(TBitBtn& button) : TPeer(button), button_(button) { Define("BUTTON", BS_OWNERDRAW, 0, false); }

    void Command(WORD code) override
    {
        // The second click of a double click comes as its own notification.
        if (code == BN_CLICKED || code == BN_DOUBLECLICKED)
            UserInput([&] { button_.UserClick(); });
    }

    bool DrawItem(const DRAWITEMSTRUCT& item) override
    {
        // Pushed, focused and disabled come from the system with each request; caption, glyph and
        // font are read from the control while painting.
        Paint(item.hDC, item.rcItem, (item.itemState & ODS_SELECTED) != 0, (item.itemState & ODS_FOCUS) != 0,
              (item.itemState & ODS_DISABLED) != 0);
        return true;
    }

    TClickPath ClickPath() const override { return TClickPath::Button; }

protected:
    void Apply(TProp what) override
    {
        // Both change only what Paint draws, so a repaint is enough.
        if (what == TProp::Default || what == TProp::Glyph)
            Redraw();
        else
            TPeer::Apply(what);
    }

private:
    // The button that Enter would press shows a dark outline: the focused
    // push button, or else the form's default one.
    bool ShowsDefault() const
    {
        TForm* form = button_.ParentForm();
        if (!form)
            return false;
        // A focused push button takes the outline from the default one: with the focus on Cancel,
        // an OK default shows none until the focus goes to something other than a push button.
        if (dynamic_cast<TBitBtn*>(form->ActiveControl()))
            return form->ActiveControl() == &button_;
        return form->FindDialogButton(false) == &button_;
    }

    void Paint(HDC dc, RECT r, bool pushed, bool focused, bool disabled)
    {
        FillRect(dc, &r, FaceBrush());
        if (ShowsDefault()) {
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&r, -1, -1);
        }
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
        RECT c = r;
        InflateRect(&c, -2, -2);
        if (pushed)
            OffsetRect(&c, 1, 1);

        const TBitmap& glyph = button_.Glyph;
        const int ppi = PpiOf(button_);
        const int imageW = GlyphImageWidth(glyph, button_.NumGlyphs);
        const int glyphW = ShownGlyphLength(imageW, ppi);
        const int glyphH = ShownGlyphLength(glyph.Empty() ? 0 : glyph.Height, ppi);
        HFONT old = static_cast<HFONT>(SelectObject(dc, FontFor(button_)));
        const std::string& caption = button_.Caption();
        SIZE text{0, 0};
        if (!caption.empty()) {
            RECT calc{0, 0, 0, 0};
            DrawTextA(dc, caption.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
            // A bold made from a plain font reaches past its measured width.
            TEXTMETRICA tm;
            GetTextMetricsA(dc, &tm);
            text = {calc.right + tm.tmOverhang, calc.bottom};
        }
        const int cw = c.right - c.left, ch = c.bottom - c.top;
        const TGlyphPlace place = PlaceGlyph(cw, glyphW, static_cast<int>(text.cx), ScaledFor(button_, button_.Margin),
                                             ScaledFor(button_, button_.Spacing));
        const int margin = place.Margin, spacing = place.Spacing;
        const int glyphX = c.left + margin, glyphY = c.top + (ch - glyphH + 1) / 2;
        if (glyphW > 0) {
            const TGlyphImage shown = ShownGlyphImage(imageW, button_.NumGlyphs, disabled);
            DrawBitmap(dc, glyph, glyphX, glyphY, shown.SrcX, imageW,
                       shown.Greyed ? TGlyphLook::Greyed : TGlyphLook::Normal, ppi);
        }
        if (text.cx > 0) {
            RECT t{glyphX + glyphW + spacing, c.top + (ch - text.cy + 1) / 2, 0, 0};
            t.right = t.left + text.cx;
            t.bottom = t.top + text.cy;
            SetBkMode(dc, TRANSPARENT);
            if (disabled) {
                RECT shadow = t;
                OffsetRect(&shadow, 1, 1);
                SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
                DrawTextA(dc, caption.c_str(), -1, &shadow, DT_SINGLELINE | DT_NOCLIP);
                SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
            } else {
                SetTextColor(dc, ColorRef(button_.Font().Color));
            }
            DrawTextA(dc, caption.c_str(), -1, &t, DT_SINGLELINE | DT_NOCLIP);
        }
        SelectObject(dc, old);
        if (focused) {
            RECT f = r;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    }

    TBitBtn& button_;
};

} // namespace

std::unique_ptr<TPeer> MakeButtonPeer(TControl& control)
{
    if (auto* box = dynamic_cast<TCheckBox*>(&control))
        return std::make_unique<TCheckBoxPeer>(*box);
    if (auto* box = dynamic_cast<TGroupBox*>(&control))
        return std::make_unique<TGroupBoxPeer>(*box);
    // The cast to a reference throws std::bad_cast for any other kind of control, so callers must
    // pass one of these three.
    return std::make_unique<TBitBtnPeer>(dynamic_cast<TBitBtn&>(control));
}

} // namespace vcl::win32
