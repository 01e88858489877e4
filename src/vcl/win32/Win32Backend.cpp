// The native back-end's drivers: peers by control kind, the dialog frame's
// size, hints, posted messages on a hidden window, the modal loop with our
// key handling, timers (virtual under automation) and the screen.
#include "vcl/win32/Win32Backend.h"

#include <algorithm>

namespace vcl::win32 {

namespace {

// Serves the layer's windows, messages, time and screen size from one object made on first use.
// Posted calls queue in posted_, and each ZM_POSTED message to a hidden window runs one of them.
// The plain pump and the modal loop both hand messages to Process, where PreTranslate can take
// keys before Windows dispatches them. While an input source is set, new timers and the clock run
// on now_, which Advance moves forward, and the modal loop asks the source for input whenever no
// message waits. The message window and the timer callback test BackendExists() first, so a late
// message cannot create the object again.
TBackend* theBackend = nullptr;

constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME;
constexpr int kHintPad = 2;

// The range also holds characters and key releases, so PreTranslate takes those from our forms
// along with the presses.
bool IsKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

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
    // One message runs at most one queued call. DispatchMessages may have emptied the queue
    // already, and RunPosted then does nothing.
    if (msg == ZM_POSTED) {
        if (BackendExists())
            Backend().RunPosted();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK HintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_NCHITTEST:
        // The mouse falls through to the window below, so a hint that lies over a control does not
        // cut it off from the pointer.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
        char text[512];
        GetWindowTextA(hwnd, text, sizeof text);
        HGDIOBJ old = SelectObject(dc, FontFor(SansSerif(false, clBlack)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        // Takes back the side padding that ShowHintFor added to the measured text width.
        InflateRect(&r, -kHintPad, 0);
        DrawTextA(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

VOID CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    if (BackendExists())
        Backend().RunTimer(id);
}

BOOL CALLBACK CollectHostWindow(HWND hwnd, LPARAM lp)
{
    auto* out = reinterpret_cast<std::vector<HWND>*>(lp);
    // Windows that are already disabled are left out, so a nested modal loop does not enable on
    // its way out what an outer loop had disabled.
    if (!TPeer::From(hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
        out->push_back(hwnd);
    return TRUE;
}

} // namespace

TForm* FormOf(HWND hwnd)
{
    // A child control's window leads to its top-level window first, so any window inside a form
    // finds that form. The result is null where the top-level window has no peer or its control is
    // no form.
    TPeer* p = TPeer::From(hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr);
    return p ? dynamic_cast<TForm*>(&p->Control()) : nullptr;
}

TBackend::TBackend()
{
    messageWindow_ = CreateWindowExA(0, ContainerClass(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Module(), nullptr);
    // The procedure is swapped after creation, so messages sent while the window is being made
    // still go to the class's own procedure.
    if (messageWindow_)
        SetWindowLongPtrA(messageWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageProc));
}

TBackend::~TBackend()
{
    for (auto& [id, t] : timers_)
        if (!t.Virtual)
            ::KillTimer(nullptr, t.NativeId);
    timers_.clear();
    if (hintWindow_)
        DestroyWindow(hintWindow_);
    if (messageWindow_)
        DestroyWindow(messageWindow_);
    // Comes after the hint window is gone, since that window paints with a font from FontFor.
    FreeDrawingObjects();
}

// ---- IWindowDriver

std::unique_ptr<IControlPeer> TBackend::CreatePeer(TControl& control)
{
    if (auto* form = dynamic_cast<TForm*>(&control))
        return MakeFormPeer(*form);
    // These three kinds must match those MakeButtonPeer knows: its last cast is to a reference and
    // throws for any other control.
    if (dynamic_cast<TCheckBox*>(&control) || dynamic_cast<TGroupBox*>(&control) || dynamic_cast<TBitBtn*>(&control))
        return MakeButtonPeer(control);
    if (auto* box = dynamic_cast<TComboBox*>(&control))
        return MakeComboPeer(*box);
    if (auto* spin = dynamic_cast<TSpinButton*>(&control))
        return MakeSpinPeer(*spin);
    if (auto* tabs = dynamic_cast<TTabSet*>(&control))
        return MakeTabSetPeer(*tabs);
    return MakeStaticPeer(control);
}

int TBackend::FrameWidth() const
{
    // Growing an empty rectangle leaves only the frame: if left becomes -3 and right 3, the width
    // is 6.
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, kFormStyle, FALSE, kFormExStyle);
    return r.right - r.left;
}

int TBackend::FrameHeight() const
{
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, kFormStyle, FALSE, kFormExStyle);
    return r.bottom - r.top;
}

HWND TBackend::HintWindow()
{
    if (!hintWindow_) {
        hintWindow_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, ContainerClass(), "",
                                      WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr, Module(), nullptr);
        SetWindowLongPtrA(hintWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HintProc));
    }
    return hintWindow_;
}

void TBackend::ShowHintFor(TControl* control, const std::string& text)
{
    auto* peer = control ? dynamic_cast<TPeer*>(control->Peer()) : nullptr;
    // A null control hides the hint, and so does one whose peer has no window of its own. The hint
    // window is not created just to be hidden.
    if (!peer || !peer->Hwnd()) {
        if (hintWindow_) {
            ShowWindow(hintWindow_, SW_HIDE);
            SetWindowTextA(hintWindow_, "");
        }
        return;
    }
    HWND hint = HintWindow();
    SetWindowTextA(hint, text.c_str());
    HDC dc = GetDC(hint);
    // Measured in the font HintProc draws with, or the box would not fit its text.
    HGDIOBJ old = SelectObject(dc, FontFor(SansSerif(false, clBlack)));
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(dc, old);
    ReleaseDC(hint, dc);
    // Under the control, where the pointer would have come to rest.
    RECT r;
    GetWindowRect(peer->Hwnd(), &r);
    int x = r.left, y = r.bottom + 2;
    POINT cursor;
    // With a real mouse over the control the hint goes below the pointer: a cursor height of 32
    // puts it 21 pixels down. Under automation the place depends on the control alone.
    if (!Automated() && GetCursorPos(&cursor) && PtInRect(&r, cursor)) {
        x = cursor.x;
        y = cursor.y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
    }
    // A text 100 wide and 13 high gives a window of 106 by 17: two pixels of padding on each side,
    // and one for each border.
    SetWindowPos(hint, HWND_TOPMOST, x, y, s.cx + 2 * kHintPad + 2, s.cy + 4,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A hint that keeps its place and size would otherwise go on showing the previous text.
    InvalidateRect(hint, nullptr, TRUE);
}

std::string TBackend::ShownHint()
{
    if (!hintWindow_ || !IsWindowVisible(hintWindow_))
        return {};
    char text[512] = {};
    GetWindowTextA(hintWindow_, text, sizeof text);
    return text;
}

// ---- IMessageDriver

void TBackend::Post(std::function<void()> message)
{
    // Queued before the wake-up message is posted. Without a message window the call still waits
    // here for DispatchMessages.
    posted_.push_back(std::move(message));
    if (messageWindow_)
        PostMessageA(messageWindow_, ZM_POSTED, 0, 0);
}

void TBackend::RunPosted()
{
    if (posted_.empty())
        return;
    // Taken off the queue before it runs, so a call that posts more or pumps messages cannot run
    // itself a second time.
    auto m = std::move(posted_.front());
    posted_.pop_front();
    Guarded(m);
}

void TBackend::Process(MSG& msg)
{
    if (PreTranslate(msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void TBackend::Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The host's loop must see it too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Process(msg);
    }
}

void TBackend::DispatchMessages()
{
    // A call made from within a running handler returns at once and leaves the work to the outer
    // one.
    if (dispatching_)
        return;
    dispatching_ = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{dispatching_};
    Pump();
    // Also runs the calls that these calls post, so the queue is empty on return.
    while (!posted_.empty())
        RunPosted();
}

bool TBackend::RunModalLoop(TForm& form, const std::function<bool()>& done)
{
    // The host's own windows take no input while the dialog runs.
    std::vector<HWND> host;
    EnumThreadWindows(GetCurrentThreadId(), &CollectHostWindow, reinterpret_cast<LPARAM>(&host));
    // The hint and message windows have no peer either, but they belong to the back-end and must
    // stay enabled.
    host.erase(std::remove_if(host.begin(), host.end(),
                              [&](HWND h) { return h == hintWindow_ || h == messageWindow_; }),
               host.end());
    for (HWND h : host)
        EnableWindow(h, FALSE);
    // A destructor enables the windows again on each way out, exceptions included, and skips those
    // destroyed meanwhile.
    struct TRestore {
        std::vector<HWND>& Windows;
        ~TRestore()
        {
            for (HWND h : Windows)
                if (IsWindow(h))
                    EnableWindow(h, TRUE);
        }
    } restore{host};

    Pump();
    while (!done()) {
        MSG msg;
        // Waiting messages go first. The input source plays its next step only when the queue is
        // empty, so the effects of one step settle before the next.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            Process(msg);
            continue;
        }
        if (source_) {
            // Once the input has run out every waiting loop ends, nested ones first.
            if (inputEnded_ || !source_->PlayNext()) {
                // Only the loop that first finds the input at its end reports it; the outer loops
                // see inputEnded_ and just leave.
                if (!inputEnded_)
                    source_->EndedWhileWaiting(form);
                inputEnded_ = true;
                return false;
            }
            continue;
        }
        // Sleeps until a new message arrives, so done() is asked again only after one.
        WaitMessage();
    }
    return true;
}

void TBackend::SetUserInputSource(IUserInputSource* source)
{
    source_ = source;
    // A new source starts with its input not yet ended. Timers already running stay native or
    // virtual as they were made.
    inputEnded_ = false;
}

bool TBackend::PreTranslate(MSG& msg)
{
    // Thread messages, such as the WM_TIMER of a timer without a window, go straight to dispatch.
    if (!msg.hwnd)
        return false;
    if (IsKeyMessage(msg.message)) {
        if (!FormOf(msg.hwnd))
            return false;
        KeyMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        return true;
    }
    if (IsButtonDown(msg.message) && FormOf(msg.hwnd)) {
        // The press is noted but still dispatched. MouseMoved forgets it once the pointer enters
        // another window.
        clickedWindow_ = msg.hwnd;
        Guarded([] { Application().CancelHint(); });
    }
    return false;
}

void TBackend::KeyMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Only a key going down acts; its characters and its release are used up.
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN)
        return;
    TForm* form = FormOf(hwnd);
    if (!form)
        return;
    TKey key = TKey::None;
    char letter = 0;
    switch (wp) {
    case VK_RETURN: key = TKey::Enter; break;
    case VK_ESCAPE: key = TKey::Escape; break;
    case VK_TAB: key = TKey::Tab; break;
    case VK_SPACE: key = TKey::Space; break;
    case VK_UP: key = TKey::Up; break;
    case VK_DOWN: key = TKey::Down; break;
    case VK_LEFT: key = TKey::Left; break;
    case VK_RIGHT: key = TKey::Right; break;
    case VK_F1: key = TKey::F1; break;
    default:
        // Virtual key codes of letters and digits equal their ASCII codes, so letter is upper case
        // whatever Shift is, and '7' also counts as TKey::Letter.
        if ((wp >= 'A' && wp <= 'Z') || (wp >= '0' && wp <= '9')) {
            key = TKey::Letter;
            letter = static_cast<char>(wp);
        }
        break;
    }
    TShiftState shift;
    shift.Shift = GetKeyState(VK_SHIFT) < 0;
    shift.Ctrl = GetKeyState(VK_CONTROL) < 0;
    // Bit 29 of lParam is set when Alt was down as the key message was made.
    shift.Alt = (lp & (1 << 29)) != 0 || GetKeyState(VK_MENU) < 0;
    if (robotKeyState_) {
        // Automation held the modifiers for this key only.
        SetKeyboardState(savedKeys_);
        robotKeyState_ = false;
    }
    // Tested only after the keyboard state is put back, so a key we do not know also ends the held
    // modifiers.
    if (key == TKey::None)
        return;
    UserInput([&] { form->UserKey(key, shift, letter); });
}

void TBackend::MouseMoved(HWND hwnd)
{
    // Tracking ends once it has reported a hover or a leave, so each move asks for it again.
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, hwnd, HOVER_DEFAULT};
    TrackMouseEvent(&t);
    if (hwnd != lastMouseWindow_) {
        lastMouseWindow_ = hwnd;
        clickedWindow_ = nullptr;
        Guarded([] { Application().CancelHint(); });
    }
}

// ---- ITimerDriver

int TBackend::SetTimer(unsigned intervalMs, std::function<void()> onTimer)
{
    int id = nextTimer_++;
    TTimer t;
    // At least 1 ms: with an interval of 0, Due would never move on and the loop in Advance would
    // not end.
    t.Interval = std::max(1u, intervalMs);
    t.OnTimer = std::move(onTimer);
    // Under automation time passes only when the script says so.
    t.Virtual = source_ != nullptr;
    if (t.Virtual)
        t.Due = now_ + t.Interval;
    else
        t.NativeId = ::SetTimer(nullptr, 0, t.Interval, &TimerProc);
    timers_[id] = std::move(t);
    return id;
}

void TBackend::KillTimer(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    if (!it->second.Virtual)
        ::KillTimer(nullptr, it->second.NativeId);
    timers_.erase(it);
}

void TBackend::RunTimer(UINT_PTR nativeId)
{
    // A tick still queued for a killed timer matches no entry and is dropped. After a match the
    // method returns at once, as the handler may have changed timers_.
    for (auto& [id, t] : timers_)
        if (!t.Virtual && t.NativeId == nativeId) {
            auto fire = t.OnTimer; // the handler may kill or replace its timer
            Guarded(fire);
            return;
        }
}

std::uint64_t TBackend::NowMs() const { return source_ ? now_ : GetTickCount64(); }

void TBackend::Advance(unsigned ms)
{
    if (!source_) {
        const ULONGLONG end = GetTickCount64() + ms;
        for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
            // Waits only for the time left: a message after 30 of 100 ms is pumped, and the next
            // wait is for 70.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
            Pump();
        }
        Pump();
        return;
    }
    const std::uint64_t end = now_ + ms;
    for (;;) {
        auto next = timers_.end();
        // Picks the earliest due timer afresh each round. From 0, with intervals of 100 and 250,
        // Advance(300) fires at 100, 200, 250 and 300.
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.Virtual && (next == timers_.end() || it->second.Due < next->second.Due))
                next = it;
        if (next == timers_.end() || next->second.Due > end)
            break;
        // The clock stands at the timer's due time while its handler runs, so NowMs() gives that
        // time and not the end of the step.
        now_ = next->second.Due;
        // Due moves on and the handler is copied before the call, because the handler may erase
        // this entry.
        next->second.Due += next->second.Interval;
        auto fire = next->second.OnTimer;
        Guarded(fire);
        Pump();
    }
    now_ = end;
    Pump();
}

// ---- IScreenDriver

int TBackend::Width() const { return screenSet_ ? screenWidth_ : GetSystemMetrics(SM_CXSCREEN); }
int TBackend::Height() const { return screenSet_ ? screenHeight_ : GetSystemMetrics(SM_CYSCREEN); }

void TBackend::SetScreenSize(int width, int height)
{
    // From here on Width and Height report the given numbers instead of the system's.
    screenSet_ = true;
    screenWidth_ = width;
    screenHeight_ = height;
}

TBackend& Backend()
{
    if (!theBackend)
        theBackend = new TBackend;
    return *theBackend;
}

bool BackendExists() { return theBackend != nullptr; }

void DestroyBackend()
{
    delete theBackend;
    theBackend = nullptr;
}

} // namespace vcl::win32
