// What every native control has in common: its window, its place, text,
// visibility, enabled state, font and cursor, and the notifications that its
// children send it, handed on to the child's own peer.
#include "vcl/win32/Win32Backend.h"

#include <windowsx.h>

#include <unordered_map>

namespace vcl::win32 {

namespace {

int syncDepth = 0;
const char kCursorProp[] = "ZemtarCursor";

// Which of our peers a window is. Every message to our windows asks, so it is
// kept here rather than in a window property, which Wine reads from its server
// each time.
std::unordered_map<HWND, TPeer*>& Peers()
{
    static std::unordered_map<HWND, TPeer*> peers;
    return peers;
}

// The deepest of our windows under a point of hwnd's client area, disabled
// ones included: a hint shows for a disabled control too.
TPeer* DeepestAt(HWND hwnd, POINT pt)
{
    TPeer* found = TPeer::From(hwnd);
    for (;;) {
        HWND child = ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == hwnd)
            return found;
        MapWindowPoints(hwnd, child, &pt, 1);
        hwnd = child;
        if (TPeer* p = TPeer::From(hwnd))
            found = p;
    }
}

} // namespace

TSyncScope::TSyncScope() { ++syncDepth; }
TSyncScope::~TSyncScope() { --syncDepth; }
bool Syncing() { return syncDepth > 0; }

void UserInput(const std::function<void()>& action)
{
    Guarded([&] {
        Application().CancelHint();
        action();
    });
}

void Guarded(const std::function<void()>& action)
{
    if (!ApplicationExists())
        return;
    Application().Guard(action);
}

TPeer::TPeer(TControl& control) : control_(control) {}

TPeer::~TPeer()
{
    if (!hwnd_)
        return;
    TSyncScope sync;
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
    Peers().erase(hwnd_);
    RemovePropA(hwnd_, kCursorProp);
    DestroyWindow(hwnd_);
}

TPeer* TPeer::From(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    const auto found = Peers().find(hwnd);
    return found == Peers().end() ? nullptr : found->second;
}

HWND TPeer::ParentHwnd() const
{
    TWinControl* parent = control_.Parent();
    auto* p = parent ? dynamic_cast<TPeer*>(parent->Peer()) : nullptr;
    return p ? p->Hwnd() : nullptr;
}

void TPeer::CreateNative(const char* className, DWORD style, DWORD exStyle)
{
    static int nextId = 100;
    HWND parent = ParentHwnd();
    if (parent)
        style |= WS_CHILD | WS_CLIPSIBLINGS;
    TSyncScope sync;
    hwnd_ = CreateWindowExA(exStyle, className, control_.Caption().c_str(), style & ~(WS_VISIBLE | WS_DISABLED),
                            control_.Left(), control_.Top(), control_.Width(), control_.Height(), parent,
                            parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)) : nullptr, Module(),
                            nullptr);
    if (!hwnd_)
        throw Exception("Error creating window");
    Peers()[hwnd_] = this;
    old_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TPeer::SubclassProc)));
    // Later controls lie over earlier ones, as the layer orders them.
    if (parent)
        SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetPropA(hwnd_, kCursorProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(control_.Cursor())));
    // The new window is hidden and has no children yet: its font needs no
    // redraw, and one move after it sets a list's height by the font.
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control_.Font())), FALSE);
    ApplyBounds();
    ApplyEnabled();
    ApplyVisible();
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

void TPeer::Changed(TProp what)
{
    if (!hwnd_)
        return;
    switch (what) {
    case TProp::Bounds:
        ApplyBounds();
        break;
    case TProp::Caption: {
        TSyncScope sync;
        SetWindowTextA(hwnd_, control_.Caption().c_str());
        break;
    }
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
        SetPropA(hwnd_, kCursorProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(control_.Cursor())));
        break;
    default:
        break;
    }
}

void TPeer::ApplyBounds()
{
    TSyncScope sync;
    SetWindowPos(hwnd_, nullptr, control_.Left(), control_.Top(), control_.Width(), control_.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TPeer::ApplyFont()
{
    // The font reaches every child that takes its parent's. The peer being
    // made is not yet its control's, so it is named directly.
    std::function<void(TPeer&)> apply = [&](TPeer& p) {
        if (p.hwnd_) {
            TSyncScope sync;
            SendMessageA(p.hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(p.control_.Font())), TRUE);
            p.ApplyBounds(); // a list's height follows its font
            InvalidateRect(p.hwnd_, nullptr, TRUE);
        }
        if (auto* w = dynamic_cast<TWinControl*>(&p.control_))
            for (auto* child : w->Controls())
                if (auto* cp = dynamic_cast<TPeer*>(child->Peer()); cp && child->ParentFont())
                    apply(*cp);
    };
    apply(*this);
}

void TPeer::ApplyVisible()
{
    {
        TSyncScope sync;
        ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
    }
    RefocusForm();
}

void TPeer::ApplyEnabled()
{
    {
        TSyncScope sync;
        EnableWindow(hwnd_, control_.Enabled());
    }
    RefocusForm();
}

void TPeer::RefocusForm()
{
    // Which button Enter presses may have changed too.
    if (TForm* form = control_.ParentForm(); form && form->Peer()) {
        ApplyFormFocus(*form);
        RedrawButtons(*form);
    }
}

HBRUSH TPeer::CtlColor(HDC dc)
{
    SetTextColor(dc, ColorRef(control_.Font().Color));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    auto* label = dynamic_cast<TLabel*>(&control_);
    SetBkMode(dc, label && label->Transparent ? TRANSPARENT : OPAQUE);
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

TCursor TPeer::ShownCursor() const
{
    return hwnd_ ? static_cast<TCursor>(reinterpret_cast<INT_PTR>(GetPropA(hwnd_, kCursorProp))) : crDefault;
}

LRESULT TPeer::Proc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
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
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == hwnd_ && LOWORD(lp) == HTCLIENT) {
            auto cursor = static_cast<TCursor>(reinterpret_cast<INT_PTR>(GetPropA(hwnd_, kCursorProp)));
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
            Events().MouseMoved(hwnd_);
        break;
    case WM_MOUSEHOVER: {
        if (Events().HoverSuppressed(hwnd_))
            return 0;
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        TPeer* at = DeepestAt(hwnd_, pt);
        TControl* control = at ? &at->Control() : &control_;
        Guarded([&] { Application().UserMouseRest(control); });
        return 0;
    }
    case WM_MOUSEWHEEL:
        // A wheel would turn a list's selection by itself.
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (ClickPath() == TClickPath::Mouse) {
            mouseDown_ = true;
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (ClickPath() == TClickPath::Mouse) {
            if (mouseDown_) {
                mouseDown_ = false;
                UserInput([&] { control_.UserClick(); });
            }
            return 0;
        }
        break;
    case WM_NCDESTROY: {
        LRESULT r = CallOld(msg, wp, lp);
        Peers().erase(hwnd_);
        RemovePropA(hwnd_, kCursorProp);
        hwnd_ = nullptr;
        return r;
    }
    default:
        break;
    }
    return CallOld(msg, wp, lp);
}

} // namespace vcl::win32
