// A form: a top-level window with a dialog frame and its caption. The layer
// decides which form is active and which control has the focus; the window
// only follows, and reports the user's activation, moves and close requests.
#include "vcl/win32/Win32Backend.h"

namespace vcl::win32 {

namespace {

class TFormPeer final : public TPeer {
public:
    explicit TFormPeer(TForm& form) : TPeer(form), form_(form)
    {
        DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
        DWORD exStyle = 0;
        if (form.BorderStyle == TFormBorderStyle::bsDialog)
            exStyle |= WS_EX_DLGMODALFRAME;
        else
            style |= WS_THICKFRAME;
        if (form.BorderIcons)
            style |= WS_SYSMENU;
        Define(ContainerClass(), style, exStyle, false);
    }

    TClickPath ClickPath() const override { return TClickPath::Mouse; }

protected:
    void Apply(TProp what) override
    {
        switch (what) {
        case TProp::Focus:
            // A hidden form takes its focus when it shows.
            if (shown_) {
                ApplyFormFocus(form_);
                RedrawButtons(form_);
            }
            break;
        case TProp::Active:
            ApplyActive();
            break;
        default:
            TPeer::Apply(what);
            break;
        }
    }

    bool HoldsBack() const override { return !shown_; }

    // Made on a monitor of its own DPI, the form is scaled to it before it shows.
    void Created() override { FollowWindowDpi(form_, Hwnd()); }

    void ApplyVisible() override
    {
        if (form_.Visible() == shown_)
            return;
        if (form_.Visible()) {
            // What its controls held back while it was hidden, before it paints.
            FlushHeldInForm<TPeer>(form_);
            shown_ = true;
            TSyncScope sync;
            SetWindowPos(Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        } else {
            shown_ = false;
            TSyncScope sync;
            ShowWindow(Hwnd(), SW_HIDE);
        }
        if (form_.Visible() && form_.Active())
            ApplyActive();
    }

    bool WantsEnabled() const override { return form_.Enabled() && !form_.TaskDisabled; }

    void ApplyEnabled() override
    {
        if (WantsEnabled() == enabled_)
            return;
        enabled_ = WantsEnabled();
        TSyncScope sync;
        EnableWindow(Hwnd(), enabled_);
    }

    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        switch (msg) {
        case WM_ACTIVATE:
            if (LOWORD(wp) != WA_INACTIVE) {
                // Activation the layer asked for is no user's doing.
                if (!Syncing())
                    UserInput([&] { Screen().SetActiveForm(&form_); });
                ApplyFormFocus(form_);
            } else if (TakenBySystem(reinterpret_cast<HWND>(lp))) {
                PostMessageA(Hwnd(), ZM_REACTIVATE, 0, 0);
            }
            return 0;
        case ZM_REACTIVATE:
            if (form_.Active() && GetActiveWindow() != Hwnd())
                ApplyActive();
            return 0;
        case WM_SETFOCUS:
            ApplyFormFocus(form_);
            return 0;
        case WM_CLOSE:
            UserInput([&] { form_.UserClose(); });
            return 0;
        case WM_NCLBUTTONDOWN:
            Guarded([] { Application().CancelHint(); });
            if (GetAsyncKeyState(VK_LBUTTON) < 0)
                break; // a real drag of the caption
            if (GetActiveWindow() != Hwnd())
                SetActiveWindow(Hwnd());
            return 0;
        case WM_WINDOWPOSCHANGED: {
            LRESULT r = CallOld(msg, wp, lp);
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
            if (!Syncing() && !(pos->flags & SWP_NOMOVE)) {
                RECT rc;
                GetWindowRect(Hwnd(), &rc);
                if (rc.left != form_.Left() || rc.top != form_.Top())
                    UserInput([&] { form_.UserMove(rc.left, rc.top); });
            }
            return r;
        }
        case WM_DPICHANGED:
            FollowDpiChanged(form_, wp, lp);
            return 0;
        case WM_SYSCOMMAND:
            // Our keys never open a window menu.
            if ((wp & 0xFFF0) == SC_KEYMENU)
                return 0;
            break;
        default:
            break;
        }
        return TPeer::Proc(msg, wp, lp);
    }

private:
    // While a script plays, the script is the only user, and the activation
    // moves only when it says so. Yet right after a modal form has gone,
    // Wine may hand the foreground to the desktop window, following the X
    // server's focus back to the root, and so take the activation from this
    // thread's forms. It is taken back as ApplyActive takes it: within the
    // thread, from no other program.
    bool TakenBySystem(HWND next) const
    {
        if (!EventLoop().Automated() || Syncing() || !form_.Active())
            return false;
        return !next || GetWindowThreadProcessId(next, nullptr) != GetCurrentThreadId();
    }

    void ApplyActive()
    {
        if (!form_.Active() || !IsWindowVisible(Hwnd()))
            return;
        TSyncScope sync;
        // A person sees the active form in front. Under automation several
        // sessions may share one display: activation stays the thread's own,
        // and no session takes the foreground from another.
        if (!EventLoop().Automated() && GetForegroundWindow() != Hwnd())
            SetForegroundWindow(Hwnd());
        if (GetActiveWindow() != Hwnd())
            SetActiveWindow(Hwnd());
        ApplyFormFocus(form_);
    }

    TForm& form_;
    bool shown_ = false; // the window shows
};

void ForEachBitBtn(TWinControl& parent, const std::function<void(TBitBtn&)>& f)
{
    for (auto* c : parent.Controls()) {
        if (auto* b = dynamic_cast<TBitBtn*>(c))
            f(*b);
        if (auto* w = dynamic_cast<TWinControl*>(c))
            ForEachBitBtn(*w, f);
    }
}

} // namespace

std::unique_ptr<TPeer> MakeFormPeer(TForm& form) { return std::make_unique<TFormPeer>(form); }

void ApplyFormFocus(TForm& form)
{
    auto* p = dynamic_cast<TPeer*>(form.Peer());
    if (!p || !p->Hwnd() || GetActiveWindow() != p->Hwnd())
        return;
    HWND target = p->Hwnd();
    if (TWinControl* c = form.ActiveControl())
        if (auto* cp = dynamic_cast<TPeer*>(c->Peer()); cp && cp->Hwnd())
            target = cp->Hwnd();
    if (GetFocus() == target)
        return;
    TSyncScope sync;
    SetFocus(target);
    // A disabled control takes no focus; the keys then go to the form.
    if (GetFocus() != target && GetFocus() != p->Hwnd())
        SetFocus(p->Hwnd());
}

void RedrawButtons(TForm& form)
{
    // A hidden form paints whole when it shows; while its controls are made
    // this would otherwise invalidate every button once per control.
    auto* p = dynamic_cast<TPeer*>(form.Peer());
    if (!p || !p->Hwnd() || !IsWindowVisible(p->Hwnd()))
        return;
    ForEachBitBtn(form, [](TBitBtn& b) {
        if (auto* p = dynamic_cast<TPeer*>(b.Peer()); p && p->Hwnd())
            InvalidateRect(p->Hwnd(), nullptr, FALSE);
    });
}

} // namespace vcl::win32
