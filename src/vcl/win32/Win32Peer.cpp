// What every native control has in common: its window, its place, text,
// visibility, enabled state, font and cursor; the changes a hidden form's
// controls hold back; the notifications that its children send it, handed on
// to the child's own peer; and the children without a window that it draws.
#include "vcl/win32/Win32Backend.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace vcl::win32 {

namespace {

// Which of our peers a window is. Every message to our windows asks, so it is
// kept here rather than in a window property, which Wine reads from its server
// each time.
std::unordered_map<HWND, TPeer*>& Peers()
{
    static std::unordered_map<HWND, TPeer*> peers;
    return peers;
}

// The deepest of our controls under a point of hwnd's client area, disabled
// ones included: a hint shows for a disabled control too.
TControl* DeepestAt(HWND hwnd, POINT pt)
{
    TPeer* found = TPeer::From(hwnd);
    for (;;) {
        HWND child = ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == hwnd)
            break;
        TPeer* p = TPeer::From(child);
        if (!p)
            break;
        MapWindowPoints(hwnd, child, &pt, 1);
        hwnd = child;
        found = p;
    }
    return found ? &found->ControlAt(pt) : nullptr;
}

} // namespace

TPeer::TPeer(TControl& control) : control_(control) { cursor_ = control.Cursor(); }

TPeer::~TPeer()
{
    if (!hwnd_)
        return;
    TSyncScope sync;
    ForgetAccessible(hwnd_);
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
    Peers().erase(hwnd_);
    DestroyWindow(hwnd_);
}

TPeer* TPeer::From(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    const auto found = Peers().find(hwnd);
    return found == Peers().end() ? nullptr : found->second;
}

TPeer* TPeer::Of(const TControl* control) { return control ? dynamic_cast<TPeer*>(control->Peer()) : nullptr; }

HWND TPeer::ParentHwnd() const
{
    TPeer* p = Of(control_.Parent());
    return p ? p->Hwnd() : nullptr;
}

void TPeer::Define(const char* className, DWORD style, DWORD exStyle, bool takesFont)
{
    class_ = className;
    style_ = style & ~(WS_VISIBLE | WS_DISABLED);
    exStyle_ = exStyle;
    takesFont_ = takesFont;
    systemPaints_ = std::strcmp(className, ContainerClass()) != 0 && std::strcmp(className, SpinClass()) != 0 &&
        std::strcmp(className, TabClass()) != 0;
    if (WantsWindowNow())
        MakeWindow();
}

bool TPeer::WantsWindowNow() const
{
    // A form's window is made with its peer; a child's once it shows.
    if (made_)
        return false;
    if (!control_.Parent())
        return true;
    return control_.Visible() && ParentHwnd();
}

bool TPeer::EnsureWindow()
{
    if (hwnd_ || made_ || !Windowed() || !class_)
        return hwnd_ != nullptr;
    if (control_.Parent()) {
        TPeer* parent = Of(control_.Parent());
        if (!parent || !parent->EnsureWindow())
            return false;
    }
    // The parent's window, made just now, may have brought this one.
    if (!made_)
        MakeWindow();
    return hwnd_ != nullptr;
}

std::uintptr_t TPeer::Handle() const
{
    // As a window handle asked for is made, hidden or not.
    TPeer* self = const_cast<TPeer*>(this);
    if (Windowed())
        self->EnsureWindow();
    else if (TPeer* parent = Of(control_.Parent()))
        parent->EnsureWindow();
    return reinterpret_cast<std::uintptr_t>(ShowingHwnd());
}

void TPeer::MakeWindow()
{
    static int nextId = 100;
    HWND parent = ParentHwnd();
    DWORD style = style_;
    // A child is made as it is now; a form shows when its peer says.
    if (parent) {
        style |= WS_CHILD | WS_CLIPSIBLINGS;
        visible_ = control_.Visible();
        if (visible_)
            style |= WS_VISIBLE;
    }
    enabled_ = WantsEnabled();
    if (!enabled_)
        style |= WS_DISABLED;
    caption_ = control_.Caption();
    bounds_ = RECT{control_.Left(), control_.Top(), control_.Width(), control_.Height()};
    cursor_ = control_.Cursor();
    held_.Clear();
    made_ = true;
    HoldModule();
    {
        TSyncScope sync;
        hwnd_ = CreateWindowExA(
            exStyle_, class_, caption_.c_str(), style, bounds_.left, bounds_.top, bounds_.right, WindowHeight(), parent,
            parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)) : nullptr, Module(), nullptr);
        if (!hwnd_)
            throw Exception("Error creating window");
        Peers()[hwnd_] = this;
        old_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TPeer::SubclassProc)));
        // Later controls lie over earlier ones where they overlap, as the
        // layer orders them; a new child window comes under its siblings.
        if (OverlapsSibling()) {
            SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            RaiseLaterSiblings();
        }
        // The new window has not painted yet: its font needs no redraw.
        font_ = FontFor(control_);
        if (takesFont_)
            SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    Created();
    // Its children that show come with it.
    if (auto* w = dynamic_cast<TWinControl*>(&control_))
        for (auto* child : w->Controls())
            if (TPeer* p = Of(child); p && p->Windowed() && p->WantsWindowNow())
                p->MakeWindow();
    if (!parent && control_.Visible())
        ApplyVisible();
    else if (visible_ && FormShown())
        RefocusForm();
}

void TPeer::Describe(TDrawnControl& out) const
{
    DWORD style = style_ | WS_CHILD | WS_CLIPSIBLINGS | (control_.Showing() ? WS_VISIBLE : 0) |
        (WantsEnabled() ? 0 : WS_DISABLED);
    const std::string& text = control_.Caption();
    const std::size_t n = std::min(sizeof out.Text - 1, text.size());
    std::memcpy(out.Text, text.data(), n);
    out.Text[n] = '\0';
    std::strncpy(out.Class, class_ ? class_ : "", sizeof out.Class - 1);
    out.Class[sizeof out.Class - 1] = '\0';
    out.Style = style;
    out.Place =
        RECT{control_.Left(), control_.Top(), control_.Left() + control_.Width(), control_.Top() + control_.Height()};
}

LRESULT TPeer::CallOld(UINT msg, WPARAM wp, LPARAM lp)
{
    return old_ ? CallWindowProcA(old_, hwnd_, msg, wp, lp) : DefWindowProcA(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK TPeer::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    TPeer* p = From(hwnd);
    if (!p)
        return DefWindowProcA(hwnd, msg, wp, lp);
    try {
        return p->Proc(msg, wp, lp);
    } catch (...) {
        // Nothing may unwind through the system's frames.
        return 0;
    }
}

bool TPeer::FormShown() const
{
    TForm* form = control_.ParentForm();
    TPeer* p = Of(form);
    return p && !p->HoldsBack();
}

bool TPeer::HeldBack() const
{
    TForm* form = control_.ParentForm();
    if (!form || form == &control_)
        return false;
    TPeer* p = Of(form);
    return p && p->HoldsBack();
}

void TPeer::Changed(TProp what)
{
    if (Windowed() && !hwnd_) {
        // No window yet: it is made with what the control is then.
        if (what == TProp::Visible && class_ && WantsWindowNow())
            MakeWindow();
        return;
    }
    if (THeldChanges::Holds(what) && HeldBack()) {
        held_.Hold(what);
        return;
    }
    Apply(what);
}

void TPeer::Flush()
{
    if (Windowed() && !hwnd_) {
        held_.Clear();
        return;
    }
    held_.Release([this](TProp what) { Apply(what); });
}

void TPeer::Apply(TProp what)
{
    switch (what) {
    case TProp::Bounds:
        ApplyBounds();
        break;
    case TProp::Caption:
        if (control_.Caption() != caption_) {
            caption_ = control_.Caption();
            TSyncScope sync;
            SetWindowTextA(hwnd_, caption_.c_str());
        }
        break;
    case TProp::Visible:
        ApplyVisible();
        break;
    case TProp::Enabled:
        ApplyEnabled();
        break;
    case TProp::Font:
        ApplyFont();
        break;
    case TProp::Cursor:
        cursor_ = control_.Cursor();
        break;
    case TProp::Glyph:
        Redraw();
        break;
    default:
        break;
    }
}

void TPeer::ApplyBounds(bool force)
{
    const RECT b{control_.Left(), control_.Top(), control_.Width(), control_.Height()};
    if (!force && EqualRect(&b, &bounds_))
        return;
    bounds_ = b;
    const bool raise = OverlapsSibling();
    TSyncScope sync;
    SetWindowPos(hwnd_, raise ? HWND_TOP : nullptr, b.left, b.top, b.right, b.bottom,
                 SWP_NOACTIVATE | (raise ? 0 : SWP_NOZORDER));
    if (raise)
        RaiseLaterSiblings();
}

bool TPeer::OverlapsSibling() const
{
    TWinControl* parent = control_.Parent();
    if (!parent)
        return false;
    auto extent = [](const RECT& b) { return RECT{b.left, b.top, b.left + b.right, b.top + b.bottom}; };
    const RECT mine = extent(bounds_);
    for (TControl* c : parent->Controls()) {
        TPeer* p = c == &control_ ? nullptr : Of(c);
        RECT overlap;
        if (p && p->hwnd_) {
            const RECT theirs = extent(p->bounds_);
            if (IntersectRect(&overlap, &mine, &theirs))
                return true;
        }
    }
    return false;
}

void TPeer::RaiseLaterSiblings()
{
    // Each in turn on top: the layer's order among them and over the rest.
    bool later = false;
    for (TControl* c : control_.Parent()->Controls()) {
        if (c == &control_) {
            later = true;
            continue;
        }
        if (TPeer* p = Of(c); later && p && p->hwnd_)
            SetWindowPos(p->hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void TPeer::ApplyFont()
{
    // The font reaches every child that takes its parent's; a window not
    // made yet takes it when it is.
    if (!hwnd_)
        return;
    HFONT font = FontFor(control_);
    if (font != font_) {
        font_ = font;
        TSyncScope sync;
        if (takesFont_) {
            SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            ApplyBounds(true); // a list's height follows its font
        }
        Redraw(true);
    }
    if (auto* w = dynamic_cast<TWinControl*>(&control_))
        for (auto* child : w->Controls())
            if (TPeer* cp = Of(child); cp && child->ParentFont())
                cp->ApplyFont();
}

void TPeer::ApplyVisible()
{
    if (control_.Visible() == visible_)
        return;
    visible_ = control_.Visible();
    {
        TSyncScope sync;
        ShowWindow(hwnd_, visible_ ? SW_SHOWNA : SW_HIDE);
    }
    RefocusForm();
}

void TPeer::ApplyEnabled()
{
    if (WantsEnabled() == enabled_)
        return;
    enabled_ = WantsEnabled();
    {
        TSyncScope sync;
        EnableWindow(hwnd_, enabled_);
    }
    RefocusForm();
}

void TPeer::Redraw(bool erase)
{
    if (hwnd_ && IsWindowVisible(hwnd_))
        InvalidateRect(hwnd_, nullptr, erase);
}

void TPeer::RefocusForm()
{
    // Which button Enter presses may have changed too. A hidden form takes
    // its focus when it shows.
    if (TForm* form = control_.ParentForm(); form && Of(form) && FormShown()) {
        ApplyFormFocus(*form);
        RedrawButtons(*form);
    }
}

HBRUSH TPeer::CtlColor(HDC dc)
{
    SetTextColor(dc, ColorRef(control_.Font().Color));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, OPAQUE);
    return FaceBrush();
}

std::string TPeer::ShownCaption() const
{
    if (!hwnd_)
        return {};
    int n = GetWindowTextLengthA(hwnd_);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(hwnd_, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(0, n)));
    return s;
}

HWND TPeer::InputWindow(POINT& at) const
{
    RECT r{};
    GetClientRect(hwnd_, &r);
    at = POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
    return hwnd_;
}

RECT TPeer::ScreenRect() const
{
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r;
}

std::vector<TGraphicPeer*> TPeer::DrawnChildren() const
{
    std::vector<TGraphicPeer*> drawn;
    if (auto* w = dynamic_cast<TWinControl*>(&control_))
        for (auto* child : w->Controls())
            if (auto* g = dynamic_cast<TGraphicPeer*>(child->Peer()))
                drawn.push_back(g);
    return drawn;
}

TGraphicPeer* TPeer::DrawnAt(POINT pt, bool enabledOnly) const
{
    const std::vector<TGraphicPeer*> drawn = DrawnChildren();
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        if ((*it)->Shows(pt, enabledOnly))
            return *it;
    return nullptr;
}

TControl& TPeer::ControlAt(POINT pt) const
{
    TGraphicPeer* g = DrawnAt(pt, false);
    return g ? g->Control() : control_;
}

void TPeer::PaintOwn(HDC dc)
{
    if (systemPaints_)
        CallOld(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
}

void TPeer::PaintWithDrawn()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    PaintOwn(dc);
    for (TGraphicPeer* g : DrawnChildren()) {
        RECT overlap;
        if (g->Drawn().Visible && IntersectRect(&overlap, &g->Drawn().Place, &ps.rcPaint))
            g->Paint(dc);
    }
    EndPaint(hwnd_, &ps);
}

LRESULT TPeer::Proc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        if (PaintsItself() || !DrawnChildren().empty()) {
            PaintWithDrawn();
            return 0;
        }
        break;
    case WM_COMMAND:
        if (TPeer* child = From(reinterpret_cast<HWND>(lp)); child && child != this) {
            child->Command(HIWORD(wp));
            return 0;
        }
        break;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (TPeer* child = From(item->hwndItem); child && child->DrawItem(*item))
            return TRUE;
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        if (TPeer* child = From(reinterpret_cast<HWND>(lp)); child && child != this)
            return reinterpret_cast<LRESULT>(child->CtlColor(reinterpret_cast<HDC>(wp)));
        break;
    case ZM_DESCRIBE:
        if (dynamic_cast<TForm*>(&control_)) {
            std::vector<TControl*> all;
            std::function<void(TControl&)> collect = [&](TControl& c) {
                if (auto* w = dynamic_cast<TWinControl*>(&c))
                    for (auto* child : w->Controls()) {
                        all.push_back(child);
                        collect(*child);
                    }
            };
            collect(control_);
            TPeer* p = wp < all.size() ? Of(all[wp]) : nullptr;
            if (!p)
                return FALSE;
            auto& out = *reinterpret_cast<TDrawnControl*>(lp);
            p->Describe(out);
            // From its parent's client area to the form's.
            for (TControl* c = all[wp]->Parent(); c && c != &control_; c = c->Parent())
                OffsetRect(&out.Place, c->Left(), c->Top());
            return TRUE;
        }
        break;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == hwnd_ && LOWORD(lp) == HTCLIENT) {
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(hwnd_, &pt);
            TGraphicPeer* g = DrawnAt(pt, false);
            const TCursor cursor = g ? g->ShownCursor() : cursor_;
            if (cursor != crDefault) {
                SetCursor(CursorFor(cursor));
                return TRUE;
            }
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
        // Keys that came by another way than our loops: still the layer's.
        Events().KeyMessage(hwnd_, msg, wp, lp);
        return 0;
    case WM_MOUSEMOVE:
        if (!EventLoop().Automated())
            Events().MouseMoved(hwnd_, &ControlAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
        break;
    case WM_MOUSEHOVER: {
        TControl* control = DeepestAt(hwnd_, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (!control)
            control = &control_;
        if (Events().HoverSuppressed(control))
            return 0;
        Guarded([&] { Application().UserMouseRest(control); });
        return 0;
    }
    case WM_MOUSEWHEEL:
        // A wheel would turn a list's selection by itself.
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A control drawn here takes the press where it shows and is enabled.
        if (TGraphicPeer* g = DrawnAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, true)) {
            pressedDrawn_ = &g->Control();
            return 0;
        }
        pressedDrawn_ = nullptr;
        if (ClickPath() == TClickPath::Mouse) {
            mouseDown_ = true;
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (pressedDrawn_) {
            // Released over what was pressed: a click.
            TGraphicPeer* g = DrawnAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, true);
            const bool click = g && &g->Control() == pressedDrawn_;
            pressedDrawn_ = nullptr;
            if (click)
                UserInput([&] { g->Control().UserClick(); });
            return 0;
        }
        if (ClickPath() == TClickPath::Mouse) {
            if (mouseDown_) {
                mouseDown_ = false;
                UserInput([&] { control_.UserClick(); });
            }
            return 0;
        }
        break;
    case WM_GETOBJECT:
        if (LRESULT r = AnswerGetObject(hwnd_, wp, lp))
            return r;
        break;
    case WM_NCDESTROY: {
        ForgetAccessible(hwnd_);
        LRESULT r = CallOld(msg, wp, lp);
        Peers().erase(hwnd_);
        hwnd_ = nullptr;
        return r;
    }
    default:
        break;
    }
    return CallOld(msg, wp, lp);
}

} // namespace vcl::win32
