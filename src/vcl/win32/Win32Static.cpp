// Controls that only show: STATIC labels, and our own windows for shapes,
// images, panels, notebooks and their pages.
#include "vcl/win32/Win32Backend.h"

namespace vcl::win32 {

namespace {

class TLabelPeer final : public TPeer {
public:
    explicit TLabelPeer(TLabel& label) : TPeer(label), label_(label)
    {
        DWORD align = label.Alignment == TAlignment::taRightJustify ? SS_RIGHT
                      : label.Alignment == TAlignment::taCenter     ? SS_CENTER
                                                                    : SS_LEFTNOWORDWRAP;
        // SS_NOTIFY: a label takes the mouse, for its hint and its click.
        CreateNative("STATIC", align | SS_NOTIFY);
    }

    void Command(WORD code) override
    {
        if (code == STN_CLICKED)
            UserInput([&] { label_.UserClick(); });
    }

    TClickPath ClickPath() const override { return TClickPath::Static; }

private:
    TLabel& label_;
};

// Our own window for the rest; what it draws is its kind's.
class TDrawnPeer final : public TPeer {
public:
    explicit TDrawnPeer(TControl& control) : TPeer(control)
    {
        DWORD style = dynamic_cast<TWinControl*>(&control) ? WS_CLIPCHILDREN : 0;
        CreateNative(ContainerClass(), style);
    }

protected:
    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(Hwnd(), &ps);
            Paint(dc);
            EndPaint(Hwnd(), &ps);
            return 0;
        }
        return TPeer::Proc(msg, wp, lp);
    }

private:
    void Paint(HDC dc)
    {
        RECT r;
        GetClientRect(Hwnd(), &r);
        if (auto* shape = dynamic_cast<TShape*>(&Control())) {
            HBRUSH brush = CreateSolidBrush(ColorRef(shape->BrushColor));
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
            if (shape->Shape == TShapeType::stCircle)
                Ellipse(dc, r.left, r.top, r.right, r.bottom);
            else
                Rectangle(dc, r.left, r.top, r.right, r.bottom);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(brush);
        } else if (auto* image = dynamic_cast<TImage*>(&Control())) {
            static const LPCSTR icons[] = {nullptr, IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION};
            if (image->SystemIcon != TSystemIcon::None)
                DrawIcon(dc, 0, 0, LoadIconA(nullptr, icons[static_cast<int>(image->SystemIcon)]));
            else if (image->Stretch)
                StretchBitmap(dc, image->Picture, r);
            else
                DrawBitmap(dc, image->Picture, 0, 0, 0, image->Picture.Width, TGlyphLook::Normal);
        } else if (auto* panel = dynamic_cast<TPanel*>(&Control())) {
            // One pixel a bevel: the outer one, then the inner one.
            for (TBevelCut cut : {panel->BevelOuter, panel->BevelInner}) {
                if (cut == TBevelCut::bvNone)
                    continue;
                DrawEdge(dc, &r, cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
                InflateRect(&r, -1, -1);
            }
            const std::string& caption = panel->Caption();
            if (!caption.empty()) {
                HGDIOBJ old = SelectObject(dc, FontFor(panel->Font()));
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, ColorRef(panel->Font().Color));
                DrawTextA(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                SelectObject(dc, old);
            }
        }
    }
};

} // namespace

std::unique_ptr<TPeer> MakeStaticPeer(TControl& control)
{
    if (auto* label = dynamic_cast<TLabel*>(&control))
        return std::make_unique<TLabelPeer>(*label);
    return std::make_unique<TDrawnPeer>(control);
}

} // namespace vcl::win32
