// Automation on the native back-end: the user is played with real window
// messages, and what is shown is read back from the windows, which the layer
// compares with its own state after every action.
#include "vcl/win32/Win32Backend.h"

namespace vcl::win32 {

namespace {

TPeer* PeerOf(const TControl* c) { return TPeer::Of(c); }

// A control without a peer yields null. One that its parent draws yields the parent's window, so a
// message sent there must carry the right point.
HWND HwndOf(const TControl* c)
{
    TPeer* p = PeerOf(c);
    return p ? p->ShowingHwnd() : nullptr;
}

// Enabled here and in every parent up to the top-level window.
bool NativeEnabled(HWND hwnd)
{
    // A child can be enabled itself while its form is disabled, so the walk goes up through the
    // parents. It stops at the first window without WS_CHILD, because GetParent would go on to
    // that window's owner, whose state does not count here.
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (!IsWindowEnabled(h))
            return false;
        if (!(GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return hwnd != nullptr;
}

LPARAM Centre(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    return MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

// A key as the keyboard sends it: its virtual key and the character it types.
struct TKeyCode {
    WORD Vk = 0;
    char Char = 0;
    bool Extended = false;
};

TKeyCode CodeOf(TKey key, char letter)
{
    switch (key) {
    case TKey::Enter:
        return {VK_RETURN, '\r'};
    case TKey::Escape:
        return {VK_ESCAPE, 0x1B};
    case TKey::Tab:
        return {VK_TAB, '\t'};
    case TKey::Space:
        return {VK_SPACE, ' '};
    case TKey::Up:
        return {VK_UP, 0, true};
    case TKey::Down:
        return {VK_DOWN, 0, true};
    case TKey::Left:
        return {VK_LEFT, 0, true};
    case TKey::Right:
        return {VK_RIGHT, 0, true};
    case TKey::PageUp:
        return {VK_PRIOR, 0, true};
    case TKey::PageDown:
        return {VK_NEXT, 0, true};
    case TKey::Backspace:
        return {VK_BACK, '\b'};
    case TKey::F1:
        return {VK_F1, 0};
    case TKey::F4:
        return {VK_F4, 0};
    case TKey::Letter: {
        if ((letter >= '0' && letter <= '9') || (letter >= 'A' && letter <= 'Z'))
            return {static_cast<WORD>(letter), letter};
        if (letter >= 'a' && letter <= 'z')
            return {static_cast<WORD>(letter - 'a' + 'A'), letter};
        // Punctuation sits where the keyboard's layout puts it.
        const SHORT scan = VkKeyScanA(letter);
        const WORD fallback = letter == '.' ? VK_OEM_PERIOD : letter == '-' ? VK_OEM_MINUS : 0;
        return {scan == -1 ? fallback : static_cast<WORD>(scan & 0xFF), letter};
    }
    default:
        return {};
    }
}

class TWin32Robot final : public IRobotDriver {
public:
    std::string Click(TControl& control) override;
    std::string Key(TForm& form, TKey key, TShiftState shift, char letter) override;
    std::string Pick(TComboBox& box, int index) override;
    std::string SpinPress(TSpinButton& spin, bool up) override;
    std::string SpinRelease(TSpinButton& spin) override;
    std::string ClickTab(TTabSet& tabs, int index) override;
    std::string Rest(TControl& control) override;
    std::string Activate(TForm& form) override;
    std::string CloseForm(TForm& form) override;
    std::string MoveForm(TForm& form, int left, int top) override;
    TShownState Shown(TControl& control) override;
    TControl* ShownFocus() override;
    TForm* ShownActiveForm() override;
    std::string ShownHint() override { return Windows().ShownHint(); }
    bool KeepsOwnState() const override { return true; }

private:
    static void ActivateFirst(TControl& control);
};

} // namespace

// A click into an inactive window activates it first, as the mouse would.
void TWin32Robot::ActivateFirst(TControl& control)
{
    HWND root = GetAncestor(HwndOf(&control), GA_ROOT);
    if (root && GetActiveWindow() != root)
        SetActiveWindow(root);
}

std::string TWin32Robot::Click(TControl& control)
{
    ActivateFirst(control);
    // The peer is looked up after the activation, whose handlers have run by the time it returns.
    TPeer* peer = PeerOf(&control);
    POINT where{};
    HWND h = peer ? peer->InputWindow(where) : nullptr;
    if (!h)
        return {};
    const LPARAM at = MAKELPARAM(where.x, where.y);
    switch (peer->ClickPath()) {
    case TPeer::TClickPath::Button:
        // BM_CLICK makes the button play press and release itself, and its parent gets the usual
        // notification.
        SendMessageA(h, BM_CLICK, 0, 0);
        break;
    case TPeer::TClickPath::Combo:
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        // The handlers run inside SendMessageA and may destroy the window, so it is checked again
        // before each further message.
        if (IsWindow(h))
            SendMessageA(h, WM_LBUTTONUP, 0, at);
        // A second click would close the list that the first one opened.
        if (IsWindow(h) && SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0))
            SendMessageA(h, CB_SHOWDROPDOWN, FALSE, 0);
        break;
    case TPeer::TClickPath::Static:
    case TPeer::TClickPath::Mouse:
        // Both halves are needed: on the Mouse path TPeer::Proc only notes the press and calls
        // UserClick at the release.
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        if (IsWindow(h))
            SendMessageA(h, WM_LBUTTONUP, 0, at);
        break;
    case TPeer::TClickPath::None:
        return control.Name + " takes no click";
    }
    return {};
}

std::string TWin32Robot::Key(TForm& form, TKey key, TShiftState shift, char letter)
{
    const TKeyCode code = CodeOf(key, letter);
    if (!code.Vk)
        return "no such key";
    // The key goes to the focused window only if that belongs to this form; otherwise the form's
    // own window takes it.
    HWND target = GetFocus();
    if (!target || FormOf(target) != &form)
        target = HwndOf(&form);

    // The modifiers are down while the key message is taken.
    Events().HoldModifiers(shift);

    const UINT scan = MapVirtualKeyA(code.Vk, MAPVK_VK_TO_VSC);
    // The layout of a key message's lParam: repeat count 1 in the low word, scan code from bit 16,
    // extended key in bit 24, Alt in bit 29. Scan code 0x1C without flags gives 0x001C0001.
    LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (code.Extended ? 1 << 24 : 0) | (shift.Alt ? 1 << 29 : 0);
    // A release also says that the key was down before (bit 30) and is now going up (bit 31).
    LPARAM up = down | (1u << 30) | (1u << 31);
    const bool sys = shift.Alt;
    PostMessageA(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, code.Vk, down);
    // With Ctrl held a key types no character of ours.
    if (code.Char && !shift.Ctrl)
        PostMessageA(target, sys ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(code.Char), down);
    PostMessageA(target, sys ? WM_SYSKEYUP : WM_KEYUP, code.Vk, up);
    // The keys were posted, not sent, so they are handled only here. Releasing the modifiers
    // before this would let the keys arrive without them.
    EventLoop().Pump();
    Events().ReleaseModifiers();
    return {};
}

std::string TWin32Robot::Pick(TComboBox& box, int index)
{
    ActivateFirst(box);
    HWND h = HwndOf(&box);
    // Choosing from the list selects the item and tells the parent, which a
    // selection made by message does not do by itself.
    SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // The parent's Proc finds the peer by the handle in lParam and calls its Command, which reads
    // the selection just set, puts the old one back and passes the pick to the layer. An index of
    // -1 clears the selection, so no pick is made.
    SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
    return {};
}

std::string TWin32Robot::SpinPress(TSpinButton& spin, bool up)
{
    ActivateFirst(spin);
    HWND h = HwndOf(&spin);
    RECT r;
    GetClientRect(h, &r);
    // The middle of the upper or lower half: in a client area 20 high, y is 5 for up and 15 for
    // down. The button stays pressed until SpinRelease.
    const int y = up ? (r.bottom - r.top) / 4 : (r.bottom - r.top) * 3 / 4;
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.right - r.left) / 2, y));
    return {};
}

std::string TWin32Robot::SpinRelease(TSpinButton& spin)
{
    if (HWND h = HwndOf(&spin))
        SendMessageA(h, WM_LBUTTONUP, 0, Centre(h));
    return {};
}

std::string TWin32Robot::ClickTab(TTabSet& tabs, int index)
{
    ActivateFirst(tabs);
    HWND h = HwndOf(&tabs);
    RECT r{};
    // The tab strip itself says where the tab lies, in its client area. A tab from 40 to 100 is
    // pressed at x = 70.
    SendMessageA(h, ZM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    if (IsWindow(h))
        SendMessageA(h, WM_LBUTTONUP, 0, at);
    return {};
}

std::string TWin32Robot::Rest(TControl& control)
{
    TPeer* peer = PeerOf(&control);
    POINT where{};
    HWND h = peer ? peer->InputWindow(where) : nullptr;
    // What the system sends once the pointer has stayed a while.
    const LPARAM at = MAKELPARAM(where.x, where.y);
    SendMessageA(h, WM_MOUSEMOVE, 0, at);
    SendMessageA(h, WM_MOUSEHOVER, 0, at);
    return {};
}

std::string TWin32Robot::Activate(TForm& form)
{
    HWND h = HwndOf(&form);
    RECT r;
    GetWindowRect(h, &r);
    // Non-client messages carry screen coordinates, hence the window's rectangle and not its
    // client area. With the top at 100 and a caption 22 high, y is 111.
    const LPARAM caption = MAKELPARAM((r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYCAPTION) / 2);
    SendMessageA(h, WM_NCLBUTTONDOWN, HTCAPTION, caption);
    if (IsWindow(h))
        SendMessageA(h, WM_NCLBUTTONUP, HTCAPTION, caption);
    return {};
}

std::string TWin32Robot::CloseForm(TForm& form)
{
    // The window's real style decides, not the layer's setting. A form without a window reads as
    // style 0 and gets the same answer.
    if (!(GetWindowLongA(HwndOf(&form), GWL_STYLE) & WS_SYSMENU))
        return form.Name + " has no close box";
    ActivateFirst(form);
    SendMessageA(HwndOf(&form), WM_SYSCOMMAND, SC_CLOSE, 0);
    return {};
}

std::string TWin32Robot::MoveForm(TForm& form, int left, int top)
{
    ActivateFirst(form);
    // SWP_NOSIZE makes the two zeros for width and height count for nothing.
    SetWindowPos(HwndOf(&form), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return {};
}

TShownState TWin32Robot::Shown(TControl& control)
{
    TShownState s;
    TPeer* peer = PeerOf(&control);
    if (!peer)
        return s;
    // A control read has a window, and what a hidden form's controls held
    // back is what they show once read.
    peer->Handle();
    FlushHeldWithParents<TPeer>(control);
    if (auto* drawn = dynamic_cast<TGraphicPeer*>(peer)) {
        // As its parent draws it.
        HWND parent = drawn->ShowingHwnd();
        const TDrawnState& d = drawn->Drawn();
        s.Caption = d.Caption;
        s.Visible = d.Visible && parent && IsWindowVisible(parent);
        s.Enabled = d.Enabled && NativeEnabled(parent);
        s.Left = d.Place.left;
        s.Top = d.Place.top;
        s.Width = d.Place.right - d.Place.left;
        s.Height = d.Place.bottom - d.Place.top;
        s.Cursor = drawn->ShownCursor();
        return s;
    }
    HWND h = peer->Hwnd();
    if (!h)
        return s;
    s.Caption = peer->ShownCaption();
    s.Visible = IsWindowVisible(h) != FALSE;
    s.Enabled = NativeEnabled(h);
    s.Checked = peer->ShownChecked();
    s.DroppedDown = peer->ShownDropped();
    s.DroppedItems = peer->ShownDroppedItems();
    peer->ShownItems(s.Items, s.ItemIndex);
    RECT r;
    GetWindowRect(h, &r);
    if (GetWindowLongA(h, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    s.Left = r.left;
    s.Top = r.top;
    s.Width = r.right - r.left;
    s.Height = r.bottom - r.top;
    s.Cursor = peer->ShownCursor();
    return s;
}

TControl* TWin32Robot::ShownFocus()
{
    TPeer* p = TPeer::From(GetFocus());
    // Focus on the form's own window means that no control has it.
    if (!p || dynamic_cast<TForm*>(&p->Control()))
        return nullptr;
    return &p->Control();
}

TForm* TWin32Robot::ShownActiveForm()
{
    HWND active = GetActiveWindow();
    TPeer* p = TPeer::From(active);
    auto* form = p ? dynamic_cast<TForm*>(&p->Control()) : nullptr;
    // A window can be active while hidden; such a form does not count as shown active.
    return form && IsWindowVisible(active) ? form : nullptr;
}

std::unique_ptr<IRobotDriver> MakeRobot() { return std::make_unique<TWin32Robot>(); }

} // namespace vcl::win32
