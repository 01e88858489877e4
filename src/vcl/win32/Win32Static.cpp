// Controls that only show. Panels, notebooks and their pages are windows of
// our own class, as they hold other controls. Labels, shapes and images have
// no window: fewer windows are quicker to make and to paint, so their parent
// draws them, from the record of what they show, and takes their mouse input.
#include "vcl/win32/Win32Backend.h"

#include <algorithm>
#include <cstring>

namespace vcl::win32 {

namespace {

class TDrawnPeer final : public TPeer {
public:
    explicit TDrawnPeer(TControl& control) : TPeer(control)
    {
        // WS_CLIPCHILDREN keeps the window's own painting off the controls it holds.
        DWORD style = dynamic_cast<TWinControl*>(&control) ? WS_CLIPCHILDREN : 0;
        Define(ContainerClass(), style, 0, false);
    }

protected:
    bool PaintsItself() const override { return true; }

    void PaintOwn(HDC dc) override
    {
        auto* panel = dynamic_cast<TPanel*>(&Control());
        if (!panel)
            return;
        RECT r;
        GetClientRect(Hwnd(), &r);
        // One pixel a bevel: the outer one, then the inner one.
        for (TBevelCut cut : {panel->BevelOuter, panel->BevelInner}) {
            if (cut == TBevelCut::bvNone)
                continue;
            DrawEdge(dc, &r, cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
            InflateRect(&r, -1, -1);
        }
        const std::string& caption = panel->Caption();
        if (!caption.empty()) {
            HGDIOBJ old = SelectObject(dc, FontFor(*panel));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ColorRef(panel->Font().Color));
            DrawTextA(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(dc, old);
        }
    }
};

// The text format of a label, as a STATIC window of its alignment draws it.
UINT LabelFormat(const TLabel& label)
{
    // Right and centred text wraps at the label's width. Left text breaks only at line ends in the
    // caption, which is what SS_LEFTNOWORDWRAP in Describe stands for; keep the two in step.
    switch (label.Alignment) {
    case TAlignment::taRightJustify:
        return DT_RIGHT | DT_EXPANDTABS | DT_WORDBREAK;
    case TAlignment::taCenter:
        return DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK;
    default:
        return DT_LEFT | DT_EXPANDTABS;
    }
}

} // namespace

HFONT FittedFont(HDC dc, const std::string& text, HFONT font, int room)
{
    HFONT fitted = font;
    HGDIOBJ old = SelectObject(dc, font);
    for (int tries = 0; tries < 4; ++tries) {
        SIZE size{};
        TEXTMETRICA tm{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        GetTextMetricsA(dc, &tm);
        if (size.cx <= room || size.cx <= 0 || tm.tmAveCharWidth <= 1)
            break;
        const int average = static_cast<int>(tm.tmAveCharWidth);
        fitted = NarrowedFor(font, std::max(1, std::min(average - 1, average * room / static_cast<int>(size.cx))));
        SelectObject(dc, fitted);
    }
    SelectObject(dc, old);
    return fitted;
}

namespace {

void PaintLabel(HDC dc, const TLabel& label, const TDrawnState& shown)
{
    RECT r = shown.Place;
    if (!label.Transparent) {
        if (label.Color == clBtnFace) {
            FillRect(dc, &r, FaceBrush());
        } else {
            HBRUSH brush = CreateSolidBrush(ColorRef(label.Color));
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
    }
    HGDIOBJ old = SelectObject(dc, shown.Font);
    // Scaled, the face that stands in for the designed one may run wider
    // than the place that was designed for its text.
    if (PpiOf(label) != 96)
        SelectObject(dc, FittedFont(dc, shown.Caption, shown.Font, r.right - r.left));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, shown.Enabled ? ColorRef(label.Font().Color) : GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, shown.Caption.c_str(), -1, &r, LabelFormat(label));
    SelectObject(dc, old);
}

void PaintShape(HDC dc, const TShape& shape, const RECT& r)
{
    HBRUSH brush = CreateSolidBrush(ColorRef(shape.BrushColor));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The ellipse fills the whole place, so a place 50 by 30 gives an oval. Every other shape
    // value is drawn as a rectangle.
    if (shape.Shape == TShapeType::stCircle)
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
    else
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old objects go back first, since a brush must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void PaintImage(HDC dc, const TImage& image, const RECT& r)
{
    // Indexed by the number of the TSystemIcon value, so the table and the enum must keep the same
    // order.
    static const LPCSTR icons[] = {nullptr, IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION};
    // A system icon wins over the picture. DrawIcon uses the system's icon size and ignores the
    // size of r; the clip set in TGraphicPeer::Paint cuts off what reaches past it.
    if (image.SystemIcon != TSystemIcon::None)
        DrawIcon(dc, r.left, r.top, LoadIconA(nullptr, icons[static_cast<int>(image.SystemIcon)]));
    else if (image.Stretch)
        StretchBitmap(dc, image.Picture, r);
    else
        DrawBitmap(dc, image.Picture, r.left, r.top, 0, image.Picture.Width, TGlyphLook::Normal, PpiOf(image));
}

// Cuts the text to fit and always ends it with a null: with size 8, a text of 9 characters keeps
// its first 7. The size must be at least 1, as size - 1 would wrap round at 0.
void CopyText(char* to, std::size_t size, const std::string& from)
{
    const std::size_t n = std::min(size - 1, from.size());
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

} // namespace

TGraphicPeer::TGraphicPeer(TControl& control) : TPeer(control), drawn_(Now())
{
    if (!HeldBack())
        Invalidate(drawn_.Place);
}

TGraphicPeer::~TGraphicPeer()
{
    // What the parent drew of it goes with it.
    if (drawn_.Visible)
        Invalidate(drawn_.Place);
}

TDrawnState TGraphicPeer::Now() const
{
    const TControl& c = Control();
    TDrawnState s;
    s.Caption = c.Caption();
    s.Place = RECT{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()};
    s.Visible = c.Visible();
    s.Enabled = c.Enabled();
    s.Font = FontFor(c);
    return s;
}

void TGraphicPeer::Apply(TProp what)
{
    if (what == TProp::Cursor) {
        cursor_ = Control().Cursor();
        return;
    }
    // The record holds nothing of the picture, so a change of it can't be found by comparing and
    // is simply drawn again.
    if (what == TProp::Glyph) {
        if (drawn_.Visible)
            Invalidate(drawn_.Place);
        return;
    }
    TDrawnState next = Now();
    const bool same = next.Caption == drawn_.Caption && EqualRect(&next.Place, &drawn_.Place) &&
        next.Visible == drawn_.Visible && next.Enabled == drawn_.Enabled && next.Font == drawn_.Font;
    if (same)
        return;
    // Where it was and where it is now are drawn again.
    if (drawn_.Visible)
        Invalidate(drawn_.Place);
    // Replaced only after the old place is invalidated, as that place is known from drawn_ alone.
    // A move from 10..60 to 30..80 redraws both; a control being hidden redraws only the old one,
    // and one being shown only the new.
    drawn_ = std::move(next);
    if (drawn_.Visible)
        Invalidate(drawn_.Place);
}

void TGraphicPeer::Invalidate(const RECT& place) const
{
    HWND parent = ParentHwnd();
    // TRUE has the parent's background erased too, so that old text doesn't stay behind under a
    // transparent label.
    if (parent && IsWindowVisible(parent))
        InvalidateRect(parent, &place, TRUE);
}

bool TGraphicPeer::Shows(POINT pt, bool enabledOnly) const
{
    // Tests what was last drawn, not the live control. PtInRect leaves out the right and bottom
    // edges, so neighbours that touch never both claim a point.
    return drawn_.Visible && (drawn_.Enabled || !enabledOnly) && PtInRect(&drawn_.Place, pt);
}

HWND TGraphicPeer::InputWindow(POINT& at) const
{
    // The centre of the control, in the parent's client coordinates: a place of 10..60 by 20..40
    // gives (35, 30).
    at = POINT{(drawn_.Place.left + drawn_.Place.right) / 2, (drawn_.Place.top + drawn_.Place.bottom) / 2};
    return ParentHwnd();
}

RECT TGraphicPeer::ScreenRect() const
{
    RECT r = drawn_.Place;
    // A RECT is laid out as two points, hence the cast and the count of 2.
    MapWindowPoints(ParentHwnd(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void TGraphicPeer::Paint(HDC dc) const
{
    // Nothing it draws reaches past its place.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, drawn_.Place.left, drawn_.Place.top, drawn_.Place.right, drawn_.Place.bottom);
    if (auto* label = dynamic_cast<const TLabel*>(&Control()))
        PaintLabel(dc, *label, drawn_);
    else if (auto* shape = dynamic_cast<const TShape*>(&Control()))
        PaintShape(dc, *shape, drawn_.Place);
    else if (auto* image = dynamic_cast<const TImage*>(&Control()))
        PaintImage(dc, *image, drawn_.Place);
    // Undoes the clip, and the text colour and background mode the helpers set, so whatever is
    // drawn next into this DC starts clean.
    RestoreDC(dc, saved);
}

void TGraphicPeer::Describe(TDrawnControl& out) const
{
    // As the window it would otherwise be: a label a notifying STATIC.
    DWORD style =
        WS_CHILD | WS_CLIPSIBLINGS | (Control().Showing() ? WS_VISIBLE : 0) | (drawn_.Enabled ? 0 : WS_DISABLED);
    const char* cls = "ZemtarDrawn";
    if (auto* label = dynamic_cast<const TLabel*>(&Control())) {
        cls = "Static";
        style |= SS_NOTIFY |
            (label->Alignment == TAlignment::taRightJustify ? SS_RIGHT
                 : label->Alignment == TAlignment::taCenter ? SS_CENTER
                                                            : SS_LEFTNOWORDWRAP);
    }
    CopyText(out.Class, sizeof out.Class, cls);
    CopyText(out.Text, sizeof out.Text, drawn_.Caption);
    out.Style = style;
    out.Place = drawn_.Place;
}

std::unique_ptr<TPeer> MakeStaticPeer(TControl& control)
{
    if (dynamic_cast<TWinControl*>(&control))
        return std::make_unique<TDrawnPeer>(control);
    return std::make_unique<TGraphicPeer>(control);
}

} // namespace vcl::win32
