// The tab strip along the bottom of a form: tabs hang down from the page
// above, the selected one joined to it. It keeps what it shows (the tab
// texts and the selected tab) in the window and answers our ZM_ messages.
#include "vcl/win32/Win32Backend.h"

#include <windowsx.h>

namespace vcl::win32 {

namespace {

// Draws a row of slanted tabs and turns clicks on them into UserClickTab calls. The peer works
// from its own copy of the tab texts and the selected index, which Created fills and Apply renews
// when the control's values differ. Queries from outside go through the window as ZM_ messages,
// which Proc answers from that copy. TabRect is the one source of tab geometry: painting, hit
// tests and ZM_GETITEMRECT all use it, so they agree on where a tab lies.
constexpr int kPad = 2; // between a tab's slanted edge and its text
constexpr int kSlant = 4; // how far a tab's edge slants, and neighbours overlap

class TTabSetPeer final : public TPeer {
public:
    explicit TTabSetPeer(TTabSet& tabs) : TPeer(tabs), tabs_(tabs) { Define(TabClass(), 0, 0, false); }

    std::string ShownCaption() const override { return ShownSelectedItem(*this); }

    bool ShownItems(std::vector<std::string>& items, int& index) const override
    {
        // Asks the window rather than reading the members, so the answer takes the same road as
        // any other ZM_ query. Items are appended; the caller passes an empty vector if it wants
        // only these.
        const int n = static_cast<int>(SendMessageA(Hwnd(), ZM_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            std::string s;
            SendMessageA(Hwnd(), ZM_GETTEXT, i, reinterpret_cast<LPARAM>(&s));
            items.push_back(std::move(s));
        }
        index = static_cast<int>(SendMessageA(Hwnd(), ZM_GETCURSEL, 0, 0));
        return true;
    }

    TClickPath ClickPath() const override { return TClickPath::None; }

protected:
    void Created() override
    {
        shownTabs_ = tabs_.Tabs();
        shownIndex_ = tabs_.TabIndex();
    }

    void Apply(TProp what) override
    {
        if (what == TProp::Tabs || what == TProp::TabIndex) {
            // Both values are compared whichever property was named. If one change brings a notice
            // for each, the first takes over both values and the second finds nothing to do, which
            // saves a redraw.
            if (tabs_.Tabs() == shownTabs_ && tabs_.TabIndex() == shownIndex_)
                return;
            shownTabs_ = tabs_.Tabs();
            shownIndex_ = tabs_.TabIndex();
            Redraw(true);
        } else {
            TPeer::Apply(what);
        }
    }

    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case ZM_GETCOUNT:
            return static_cast<LRESULT>(shownTabs_.size());
        case ZM_GETTEXT:
            // wp is unsigned, so a negative index arrives as a huge one and fails the test too.
            // The caller's string is then left as it was.
            if (wp < shownTabs_.size())
                *reinterpret_cast<std::string*>(lp) = shownTabs_[wp];
            return 0;
        case ZM_GETCURSEL:
            return shownIndex_;
        case ZM_GETITEMRECT:
            *reinterpret_cast<RECT*>(lp) = TabRect(static_cast<int>(wp));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // The click only reports the tab. shownIndex_ stays as it is until Apply reads the new
            // index from the control.
            const int hit = HitTest(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            if (hit >= 0)
                UserInput([&] { tabs_.UserClickTab(hit); });
            else
                Guarded([] { Application().CancelHint(); });
            return 0;
        }
        case WM_LBUTTONUP:
            return 0;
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
    RECT TabRect(int index) const
    {
        RECT client;
        GetClientRect(Hwnd(), &client);
        HDC dc = GetDC(Hwnd());
        HGDIOBJ old = SelectObject(dc, FontFor(tabs_));
        int x = ScaledFor(tabs_, tabs_.StartMargin);
        const int slant = ScaledFor(tabs_, kSlant), pad = ScaledFor(tabs_, kPad);
        RECT r{0, 0, 0, 0};
        for (int i = 0; i <= index && i < static_cast<int>(shownTabs_.size()); ++i) {
            SIZE s{0, 0};
            GetTextExtentPoint32A(dc, shownTabs_[i].c_str(), static_cast<int>(shownTabs_[i].size()), &s);
            const int w = s.cx + 2 * (pad + slant);
            r = RECT{x, 0, x + w, client.bottom};
            x += w - slant;
        }
        SelectObject(dc, old);
        ReleaseDC(Hwnd(), dc);
        return r;
    }

    // Where tabs overlap, the selected one lies on top, then the later one.
    int HitTest(POINT pt) const
    {
        auto inside = [&](int i) {
            RECT r = TabRect(i);
            return PtInRect(&r, pt) != FALSE;
        };
        if (shownIndex_ >= 0 && inside(shownIndex_))
            return shownIndex_;
        // Searched from the end, so a point at 45, inside both 5..47 and the tab starting at 43,
        // goes to the later one. This mirrors the drawing order in Paint. The test uses the whole
        // rectangle, not the slanted outline.
        for (int i = static_cast<int>(shownTabs_.size()) - 1; i >= 0; --i)
            if (inside(i))
                return i;
        return -1;
    }

    void Paint(HDC dc)
    {
        RECT client;
        GetClientRect(Hwnd(), &client);
        FillRect(dc, &client, FaceBrush());
        HGDIOBJ oldFont = SelectObject(dc, FontFor(tabs_));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        SetBkMode(dc, TRANSPARENT);
        MoveToEx(dc, client.left, 0, nullptr);
        LineTo(dc, client.right, 0);
        const int n = static_cast<int>(shownTabs_.size());
        const int slant = ScaledFor(tabs_, kSlant);
        auto drawTab = [&](int i, bool selected) {
            RECT r = TabRect(i);
            const int bottom = r.bottom - 2;
            POINT pts[4] = {{r.left, 0}, {r.left + slant, bottom}, {r.right - slant, bottom}, {r.right, 0}};
            HBRUSH fill = selected ? FaceBrush() : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            HGDIOBJ oldBrush = SelectObject(dc, fill);
            Polygon(dc, pts, 4);
            SelectObject(dc, oldBrush);
            if (selected) {
                // Joined to the page above: no edge between them.
                HPEN face = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
                HGDIOBJ p = SelectObject(dc, face);
                MoveToEx(dc, r.left + 1, 0, nullptr);
                LineTo(dc, r.right, 0);
                SelectObject(dc, p);
                DeleteObject(face);
            }
            RECT t{r.left + slant, 0, r.right - slant, bottom};
            SetTextColor(dc, ColorRef(tabs_.Font().Color));
            DrawTextA(dc, shownTabs_[i].c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        };
        for (int i = 0; i < n; ++i)
            if (i != shownIndex_)
                drawTab(i, false);
        if (shownIndex_ >= 0 && shownIndex_ < n)
            drawTab(shownIndex_, true);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldFont);
    }

    TTabSet& tabs_;
    std::vector<std::string> shownTabs_;
    int shownIndex_ = -1;
};

} // namespace

std::unique_ptr<TPeer> MakeTabSetPeer(TTabSet& tabs) { return std::make_unique<TTabSetPeer>(tabs); }

} // namespace vcl::win32
