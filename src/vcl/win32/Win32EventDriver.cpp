// The native back-end's input: the thread's window messages with our key
// handling, the hidden window that posted layer messages wake, and the host's
// windows kept from input while a modal loop runs.
#include "vcl/win32/Win32Backend.h"

#include <algorithm>

namespace vcl::win32 {

namespace {

bool IsKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

// Presses on the caption and borders count too, so they also cancel a hint.
bool IsButtonDown(UINT msg)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK MessageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == ZM_POSTED) {
        // A wake-up may still be queued when the drivers are gone, and the event loop can't be
        // asked for then.
        if (DriversExist())
            EventLoop().RunPosted();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Takes visible, enabled windows that have no peer of ours. One the host had already disabled is
// left out, otherwise the end of the modal loop would enable it. Returning TRUE keeps the
// enumeration going.
BOOL CALLBACK CollectHostWindow(HWND hwnd, LPARAM lp)
{
    auto* out = reinterpret_cast<std::vector<HWND>*>(lp);
    if (!TPeer::From(hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
        out->push_back(hwnd);
    return TRUE;
}

// The host's windows that took input when the modal loop began, given it
// back when the loop ends.
class THostWindows final : public IModalScope {
public:
    std::vector<HWND> Windows;
    ~THostWindows() override
    {
        // A window may have been destroyed while the modal loop ran, so each handle is checked
        // before it is enabled.
        for (HWND h : Windows)
            if (IsWindow(h))
                EnableWindow(h, TRUE);
    }
};

} // namespace

// Climbs to the top-level window first, so any child of a form leads to that form. A window under
// one of the host's own top-level windows gives null.
TForm* FormOf(HWND hwnd)
{
    TPeer* p = TPeer::From(hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr);
    return p ? dynamic_cast<TForm*>(&p->Control()) : nullptr;
}

TWin32EventDriver::TWin32EventDriver()
{
    messageWindow_ = CreateWindowExA(0, ContainerClass(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Module(), nullptr);
    // The container class is borrowed and its plain procedure replaced for this one window, which
    // saves registering another class.
    if (messageWindow_)
        SetWindowLongPtrA(messageWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageProc));
}

TWin32EventDriver::~TWin32EventDriver()
{
    if (messageWindow_)
        DestroyWindow(messageWindow_);
}

// Posting ends a blocked wait, and whichever loop dispatches the message, ours or the host's,
// reaches MessageProc and so RunPosted.
void TWin32EventDriver::Wake()
{
    if (messageWindow_)
        PostMessageA(messageWindow_, ZM_POSTED, 0, 0);
}

void TWin32EventDriver::Process(MSG& msg)
{
    if (PreTranslate(msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

// Takes at most one message and does not block; None means that the queue was empty.
TNativeEvent TWin32EventDriver::HandleNext()
{
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return TNativeEvent::None;
    if (msg.message == WM_QUIT) {
        // The host's loop must see it too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return TNativeEvent::Quit;
    }
    Process(msg);
    return TNativeEvent::Handled;
}

// True comes back after a timeout as well as after input, so it does not tell the caller that a
// message is there.
bool TWin32EventDriver::Wait(unsigned timeoutMs)
{
    if (timeoutMs == kForever)
        WaitMessage();
    else
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT);
    return true;
}

// Disables the host's windows on this thread, and the returned scope enables them again when
// destroyed, so the caller must hold it for the whole modal loop. Our own peers are not collected,
// and the hint and message windows are taken out of the list.
std::unique_ptr<IModalScope> TWin32EventDriver::BeginModal(TForm&)
{
    auto host = std::make_unique<THostWindows>();
    EnumThreadWindows(GetCurrentThreadId(), &CollectHostWindow, reinterpret_cast<LPARAM>(&host->Windows));
    HWND hint = Windows().HintHwnd();
    host->Windows.erase(std::remove_if(host->Windows.begin(), host->Windows.end(),
                                       [&](HWND h) { return h == hint || h == messageWindow_; }),
                        host->Windows.end());
    for (HWND h : host->Windows)
        EnableWindow(h, FALSE);
    return host;
}

// True means that the message is used up and must not be dispatched. Keys for windows outside our
// forms return false and go their normal way.
bool TWin32EventDriver::PreTranslate(MSG& msg)
{
    if (!msg.hwnd)
        return false;
    if (IsKeyMessage(msg.message)) {
        if (!FormOf(msg.hwnd))
            return false;
        // A person's key types its character as a message of its own; a
        // played key comes with its character already.
        if (msg.message == WM_KEYDOWN && !robotKeyState_)
            TranslateMessage(&msg);
        // The key counts as used up even if KeyMessage ignores it, so the focused window's
        // procedure doesn't see it, and Process doesn't translate it a second time into a double
        // character.
        KeyMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        return true;
    }
    if (IsButtonDown(msg.message) && FormOf(msg.hwnd)) {
        TPeer* p = TPeer::From(msg.hwnd);
        // The message's own point is in screen coordinates for client and caption presses alike,
        // while lParam differs between them. The press is just noted, then dispatched as usual.
        POINT pt = msg.pt;
        ScreenToClient(msg.hwnd, &pt);
        clickedControl_ = p ? &p->ControlAt(pt) : nullptr;
        Guarded([] { Application().CancelHint(); });
    }
    return false;
}

void TWin32EventDriver::KeyMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // A key going down acts, and so does the character it types; the rest
    // (its release, Alt's characters) is used up.
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN && msg != WM_CHAR)
        return;
    TForm* form = FormOf(hwnd);
    if (!form)
        return;
    if (msg == WM_CHAR) {
        const char c = static_cast<char>(wp);
        UserInput([&] { form->UserChar(c); });
        return;
    }
    TKey key = TKey::None;
    char letter = 0;
    switch (wp) {
    case VK_RETURN:
        key = TKey::Enter;
        break;
    case VK_ESCAPE:
        key = TKey::Escape;
        break;
    case VK_TAB:
        key = TKey::Tab;
        break;
    case VK_SPACE:
        key = TKey::Space;
        break;
    case VK_UP:
        key = TKey::Up;
        break;
    case VK_DOWN:
        key = TKey::Down;
        break;
    case VK_LEFT:
        key = TKey::Left;
        break;
    case VK_RIGHT:
        key = TKey::Right;
        break;
    case VK_PRIOR:
        key = TKey::PageUp;
        break;
    case VK_NEXT:
        key = TKey::PageDown;
        break;
    case VK_BACK:
        key = TKey::Backspace;
        break;
    case VK_F1:
        key = TKey::F1;
        break;
    case VK_F4:
        key = TKey::F4;
        break;
    default:
        if ((wp >= 'A' && wp <= 'Z') || (wp >= '0' && wp <= '9')) {
            key = TKey::Letter;
            letter = static_cast<char>(wp);
        }
        break;
    }
    TShiftState shift;
    shift.Shift = GetKeyState(VK_SHIFT) < 0;
    shift.Ctrl = GetKeyState(VK_CONTROL) < 0;
    shift.Alt = (lp & (1 << 29)) != 0 || GetKeyState(VK_MENU) < 0;
    if (robotKeyState_) {
        // Automation held the modifiers for this key only.
        SetKeyboardState(savedKeys_);
        robotKeyState_ = false;
    }
    if (key == TKey::None)
        return;
    UserInput([&] { form->UserKey(key, shift, letter); });
}

void TWin32EventDriver::MouseMoved(HWND hwnd, const TControl* over)
{
    // A hover request ends once it fires, so each move asks again.
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, hwnd, HOVER_DEFAULT};
    TrackMouseEvent(&t);
    if (over != lastMouseControl_) {
        lastMouseControl_ = over;
        clickedControl_ = nullptr;
        Guarded([] { Application().CancelHint(); });
    }
}

// Changes the thread's key table, which GetKeyState reads, and not the physical keys. KeyMessage
// or ReleaseModifiers must run before the next call, or the saved state would be overwritten with
// the held one.
void TWin32EventDriver::HoldModifiers(TShiftState shift)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    std::copy(std::begin(keys), std::end(keys), savedKeys_);
    keys[VK_SHIFT] = shift.Shift ? 0x80 : 0;
    keys[VK_CONTROL] = shift.Ctrl ? 0x80 : 0;
    keys[VK_MENU] = shift.Alt ? 0x80 : 0;
    SetKeyboardState(keys);
    robotKeyState_ = true;
}

void TWin32EventDriver::ReleaseModifiers()
{
    // KeyMessage has usually restored the keys already; a second restore could bring back an
    // outdated state.
    if (!robotKeyState_)
        return;
    SetKeyboardState(savedKeys_);
    robotKeyState_ = false;
}

} // namespace vcl::win32
