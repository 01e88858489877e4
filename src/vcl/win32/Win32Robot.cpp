// Automation on the native back-end: the user is played with real window
// messages, and what is shown is read back from the windows. After every
// action the windows must show the layer's state.
#include "vcl/win32/Win32Backend.h"

namespace vcl::win32 {

namespace {

TPeer* PeerOf(const TControl* c) { return c ? dynamic_cast<TPeer*>(c->Peer()) : nullptr; }

HWND HwndOf(const TControl* c)
{
    TPeer* p = PeerOf(c);
    return p ? p->Hwnd() : nullptr;
}

// Enabled here and in every parent up to the top-level window.
bool NativeEnabled(HWND hwnd)
{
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

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (auto& i : items)
        out += (out.empty() ? "" : " ") + Quote(i);
    return out;
}

std::string NameOf(const TControl* c)
{
    if (!c)
        return "none";
    const TForm* f = c->ParentForm();
    return f && f != c ? f->Name + "." + c->Name : c->Name;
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
    case TKey::Enter: return {VK_RETURN, '\r'};
    case TKey::Escape: return {VK_ESCAPE, 0x1B};
    case TKey::Tab: return {VK_TAB, '\t'};
    case TKey::Space: return {VK_SPACE, ' '};
    case TKey::Up: return {VK_UP, 0, true};
    case TKey::Down: return {VK_DOWN, 0, true};
    case TKey::Left: return {VK_LEFT, 0, true};
    case TKey::Right: return {VK_RIGHT, 0, true};
    case TKey::F1: return {VK_F1, 0};
    case TKey::Letter: {
        char up = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
        return {static_cast<WORD>(up), letter};
    }
    default: return {};
    }
}

} // namespace

std::string TBackend::Reachable(TControl& control, bool needEnabled)
{
    TForm* form = control.ParentForm();
    HWND hwnd = HwndOf(&control);
    if (!form || !HwndOf(form) || !hwnd)
        return control.Name + " has no window";
    if (!IsWindowVisible(hwnd))
        return control.Name + " is not visible";
    if (needEnabled && !NativeEnabled(hwnd))
        return control.Name + " is disabled";
    return {};
}

// A click into an inactive window activates it first, as the mouse would.
void TBackend::ActivateFirst(TControl& control)
{
    HWND root = GetAncestor(HwndOf(&control), GA_ROOT);
    if (root && GetActiveWindow() != root)
        SetActiveWindow(root);
}

std::string TBackend::Settle()
{
    Pump();
    // A nested loop that ran out of input has already said what went wrong.
    if (inputEnded_)
        return {};
    return Mismatch();
}

std::string TBackend::Click(TControl& control)
{
    if (auto* tabs = dynamic_cast<TTabSet*>(&control))
        return "use a tab click for " + tabs->Name;
    if (auto why = Reachable(control); !why.empty())
        return why;
    ActivateFirst(control);
    TPeer* peer = PeerOf(&control);
    HWND h = peer ? peer->Hwnd() : nullptr;
    if (!h)
        return Settle();
    const LPARAM at = Centre(h);
    switch (peer->ClickPath()) {
    case TPeer::TClickPath::Button:
        SendMessageA(h, BM_CLICK, 0, 0);
        break;
    case TPeer::TClickPath::Combo:
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        if (IsWindow(h))
            SendMessageA(h, WM_LBUTTONUP, 0, at);
        // A second click would close the list that the first one opened.
        if (IsWindow(h) && SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0))
            SendMessageA(h, CB_SHOWDROPDOWN, FALSE, 0);
        break;
    case TPeer::TClickPath::Static:
    case TPeer::TClickPath::Mouse:
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        if (IsWindow(h))
            SendMessageA(h, WM_LBUTTONUP, 0, at);
        break;
    case TPeer::TClickPath::None:
        return control.Name + " takes no click";
    }
    return Settle();
}

std::string TBackend::Key(TKey key, TShiftState shift, char letter)
{
    TForm* form = ShownActiveForm();
    if (!form)
        return "no form is active";
    if (auto why = Reachable(*form); !why.empty())
        return why;
    const TKeyCode code = CodeOf(key, letter);
    if (!code.Vk)
        return "no such key";
    HWND target = GetFocus();
    if (!target || FormOf(target) != form)
        target = HwndOf(form);

    // The modifiers are down while the key message is taken.
    BYTE keys[256];
    GetKeyboardState(keys);
    std::copy(std::begin(keys), std::end(keys), savedKeys_);
    keys[VK_SHIFT] = shift.Shift ? 0x80 : 0;
    keys[VK_CONTROL] = shift.Ctrl ? 0x80 : 0;
    keys[VK_MENU] = shift.Alt ? 0x80 : 0;
    SetKeyboardState(keys);
    robotKeyState_ = true;

    const UINT scan = MapVirtualKeyA(code.Vk, MAPVK_VK_TO_VSC);
    LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (code.Extended ? 1 << 24 : 0) | (shift.Alt ? 1 << 29 : 0);
    LPARAM up = down | (1u << 30) | (1u << 31);
    const bool sys = shift.Alt;
    PostMessageA(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, code.Vk, down);
    if (code.Char)
        PostMessageA(target, sys ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(code.Char), down);
    PostMessageA(target, sys ? WM_SYSKEYUP : WM_KEYUP, code.Vk, up);
    std::string why = Settle();
    if (robotKeyState_) {
        SetKeyboardState(savedKeys_);
        robotKeyState_ = false;
    }
    return why;
}

std::string TBackend::Pick(TComboBox& box, int index)
{
    if (index < 0 || index >= static_cast<int>(box.Items().size()))
        return box.Name + " has no item " + std::to_string(index);
    if (auto why = Reachable(box); !why.empty())
        return why;
    ActivateFirst(box);
    HWND h = HwndOf(&box);
    // Choosing from the list selects the item and tells the parent, which a
    // selection made by message does not do by itself.
    SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
    return Settle();
}

std::string TBackend::SpinPress(TSpinButton& spin, bool up)
{
    if (auto why = Reachable(spin); !why.empty())
        return why;
    ActivateFirst(spin);
    HWND h = HwndOf(&spin);
    RECT r;
    GetClientRect(h, &r);
    const int y = up ? (r.bottom - r.top) / 4 : (r.bottom - r.top) * 3 / 4;
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.right - r.left) / 2, y));
    return Settle();
}

std::string TBackend::SpinRelease(TSpinButton& spin)
{
    if (HWND h = HwndOf(&spin))
        SendMessageA(h, WM_LBUTTONUP, 0, Centre(h));
    return Settle();
}

std::string TBackend::ClickTab(TTabSet& tabs, int index)
{
    if (index < 0 || index >= static_cast<int>(tabs.Tabs().size()))
        return tabs.Name + " has no tab " + std::to_string(index);
    if (auto why = Reachable(tabs); !why.empty())
        return why;
    ActivateFirst(tabs);
    HWND h = HwndOf(&tabs);
    RECT r{};
    SendMessageA(h, ZM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    if (IsWindow(h))
        SendMessageA(h, WM_LBUTTONUP, 0, at);
    return Settle();
}

std::string TBackend::Rest(TControl& control)
{
    if (auto why = Reachable(control, false); !why.empty())
        return why;
    HWND h = HwndOf(&control);
    // What the system sends once the pointer has stayed a while.
    SendMessageA(h, WM_MOUSEMOVE, 0, Centre(h));
    SendMessageA(h, WM_MOUSEHOVER, 0, Centre(h));
    return Settle();
}

std::string TBackend::Activate(TForm& form)
{
    if (auto why = Reachable(form); !why.empty())
        return why;
    HWND h = HwndOf(&form);
    RECT r;
    GetWindowRect(h, &r);
    const LPARAM caption = MAKELPARAM((r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYCAPTION) / 2);
    SendMessageA(h, WM_NCLBUTTONDOWN, HTCAPTION, caption);
    if (IsWindow(h))
        SendMessageA(h, WM_NCLBUTTONUP, HTCAPTION, caption);
    return Settle();
}

std::string TBackend::CloseForm(TForm& form)
{
    if (auto why = Reachable(form); !why.empty())
        return why;
    if (!(GetWindowLongA(HwndOf(&form), GWL_STYLE) & WS_SYSMENU))
        return form.Name + " has no close box";
    ActivateFirst(form);
    SendMessageA(HwndOf(&form), WM_SYSCOMMAND, SC_CLOSE, 0);
    return Settle();
}

std::string TBackend::MoveForm(TForm& form, int left, int top)
{
    if (auto why = Reachable(form); !why.empty())
        return why;
    ActivateFirst(form);
    SetWindowPos(HwndOf(&form), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return Settle();
}

TShownState TBackend::Shown(TControl& control)
{
    TShownState s;
    TPeer* peer = PeerOf(&control);
    HWND h = peer ? peer->Hwnd() : nullptr;
    if (!h)
        return s;
    s.Caption = peer->ShownCaption();
    s.Visible = IsWindowVisible(h) != FALSE;
    s.Enabled = NativeEnabled(h);
    s.Checked = peer->ShownChecked();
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

TControl* TBackend::ShownFocus()
{
    TPeer* p = TPeer::From(GetFocus());
    if (!p || dynamic_cast<TForm*>(&p->Control()))
        return nullptr;
    return &p->Control();
}

TForm* TBackend::ShownActiveForm()
{
    HWND active = GetActiveWindow();
    TPeer* p = TPeer::From(active);
    auto* form = p ? dynamic_cast<TForm*>(&p->Control()) : nullptr;
    return form && IsWindowVisible(active) ? form : nullptr;
}

std::string TBackend::Mismatch()
{
    if (!ApplicationExists())
        return {};
    std::string why;
    std::function<void(TControl&)> check = [&](TControl& c) {
        if (!why.empty() || !PeerOf(&c) || !HwndOf(&c))
            return;
        const TShownState s = Shown(c);
        std::string caption = c.Caption();
        std::vector<std::string> items;
        int index = -1;
        if (auto* box = dynamic_cast<TComboBox*>(&c)) {
            caption = box->Text();
            items = box->Items();
            index = box->ItemIndex();
        } else if (auto* tabs = dynamic_cast<TTabSet*>(&c)) {
            items = tabs->Tabs();
            index = tabs->TabIndex();
            caption = index >= 0 ? items[index] : std::string();
        }
        auto* box = dynamic_cast<TCheckBox*>(&c);
        auto differ = [&](const char* what, const std::string& shown, const std::string& layer) {
            if (why.empty() && shown != layer)
                why = NameOf(&c) + " shows " + what + " " + shown + ", the layer has " + layer;
        };
        auto b = [](bool v) { return std::string(v ? "true" : "false"); };
        auto bounds = [](int l, int t, int w, int h) {
            return std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(w) + " " + std::to_string(h);
        };
        differ("caption", Quote(s.Caption), Quote(caption));
        differ("visible", b(s.Visible), b(c.Showing()));
        differ("enabled", b(s.Enabled), b(c.EffectivelyEnabled()));
        differ("checked", b(s.Checked), b(box && box->Checked()));
        differ("items", Join(s.Items), Join(items));
        differ("itemindex", std::to_string(s.ItemIndex), std::to_string(index));
        differ("bounds", bounds(s.Left, s.Top, s.Width, s.Height), bounds(c.Left(), c.Top(), c.Width(), c.Height()));
        differ("cursor", std::to_string(s.Cursor), std::to_string(c.Cursor()));
        if (auto* w = dynamic_cast<TWinControl*>(&c))
            for (auto* child : w->Controls())
                check(*child);
    };
    for (TForm* f : Screen().Forms())
        check(*f);
    if (!why.empty())
        return why;

    TForm* active = Screen().ActiveForm();
    if (active && !active->Visible())
        active = nullptr;
    if (TForm* shown = ShownActiveForm(); shown != active)
        return "the active form shows as " + NameOf(shown) + ", the layer has " + NameOf(active);
    if (active) {
        // A disabled control cannot hold the native focus.
        TControl* expected = active->ActiveControl();
        if (expected && !NativeEnabled(HwndOf(expected)))
            expected = nullptr;
        if (TControl* shown = ShownFocus(); shown != expected)
            return "the focus shows on " + NameOf(shown) + ", the layer has " + NameOf(expected);
    }
    return {};
}

} // namespace vcl::win32
