// The native back-end against real windows (under Wine on a virtual display
// in the test run): native controls never decide anything themselves, what
// automation checks catches a window that strayed from the layer, and the
// message loop serves a host's own windows and pump.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <map>

#include "vcl/Forms.h"
#include "vcl/Robot.h"
#include "vcl/VirtualClock.h"
#include "vcl/win32/Win32Backend.h"

using namespace vcl;

namespace {

// Automation steps played one per PlayNext, as a script's lines are.
class TSteps final : public IUserInputSource {
public:
    std::vector<std::function<void()>> Steps;
    bool PlayNext() override
    {
        if (next_ >= Steps.size())
            return false;
        Steps[next_++]();
        return true;
    }

private:
    std::size_t next_ = 0;
};

class TTestForm final : public TForm {
public:
    TTestForm() : TForm(&Application())
    {
        Name = "TestForm";
        SetCaption("Test");
        SetFont(SansSerif(false));
        SetBounds(20, 20, 0, 0);
        SetClientSize(220, 120);
        Box = Make<TCheckBox>(this, this, "Box");
        Box->SetBounds(8, 8, 80, 17);
        Box->SetCaption("Box");
        Box->TabOrder = 0;
        List = Make<TComboBox>(this, this, "List");
        List->SetBounds(8, 32, 80, 21);
        List->SetItems({"One", "Two", "Three"});
        List->TabOrder = 1;
        Ok = Make<TBitBtn>(this, this, "Ok");
        Ok->SetBounds(120, 8, 75, 25);
        Ok->SetCaption("OK");
        Ok->ModalResult = mrOk;
        Ok->SetDefault(true);
        Ok->TabOrder = 2;
        Note = Make<TLabel>(this, this, "Note");
        Note->SetBounds(8, 64, 100, 13);
        Note->SetCaption("Note");
    }
    TCheckBox* Box;
    TComboBox* List;
    TBitBtn* Ok;
    TLabel* Note;
};

HWND HwndOf(TControl* c) { return reinterpret_cast<HWND>(c->Peer()->Handle()); }

// A host's own message loop, which knows nothing of the library's keys.
void HostPump(DWORD ms = 0)
{
    const DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (ms)
            Sleep(5);
    } while (GetTickCount() < end);
}

class Win32Backend : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TTestForm;
        form->Show();
    }
    void TearDown() override
    {
        EventLoop().SetUserInputSource(nullptr);
        for (auto* f : std::vector<TForm*>(Screen().Forms()))
            Application().DestroyComponent(f);
        HostPump();
    }
    TTestForm* form = nullptr;
};

TEST_F(Win32Backend, NativeControlsShowOnlyWhatTheLayerDecides)
{
    TSteps steps;
    EventLoop().SetUserInputSource(&steps);
    // The list's handler overrules the pick: the window must follow the layer.
    form->List->OnChange = [&](TObject*) { form->List->SetItemIndex(0); };
    EXPECT_EQ(Robot().Pick(*form->List, 2), "");
    EXPECT_EQ(SendMessageA(HwndOf(form->List), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(form->List->ItemIndex(), 0);
    // A click turns the box once, through the layer.
    int clicks = 0;
    form->Box->OnClick = [&](TObject*) { ++clicks; };
    EXPECT_EQ(Robot().Click(*form->Box), "");
    EXPECT_TRUE(form->Box->Checked());
    EXPECT_EQ(SendMessageA(HwndOf(form->Box), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Robot().ShownFocus(), form->Box);
}

TEST_F(Win32Backend, AutomationFailsWhereAWindowStrayedFromTheLayer)
{
    TSteps steps;
    EventLoop().SetUserInputSource(&steps);
    EXPECT_EQ(Robot().Click(*form->Note), "");
    SendMessageA(HwndOf(form->Box), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(Robot().Click(*form->Note), "TestForm.Box shows checked true, the layer has false");
    SendMessageA(HwndOf(form->Box), BM_SETCHECK, BST_UNCHECKED, 0);
    // A label has no window: what its parent draws strays instead.
    auto& note = dynamic_cast<win32::TGraphicPeer&>(*form->Note->Peer()).DrawnForTest();
    note.Caption = "Other";
    EXPECT_EQ(Robot().Click(*form->Note), "TestForm.Note shows caption \"Other\", the layer has \"Note\"");
    note.Caption = "Note";
    SetFocus(HwndOf(form->Ok));
    EXPECT_EQ(Robot().Click(*form->Note), "the focus shows on TestForm.Ok, the layer has none");
}

// While a script plays, the system may hand the foreground to the desktop
// (Wine does when a focus change of the X server arrives late): the form takes
// the activation back within its thread. A person's session follows the system.
TEST_F(Win32Backend, UnderAScriptTheActivationTheSystemTookIsTakenBack)
{
    TSteps steps;
    EventLoop().SetUserInputSource(&steps);
    ASSERT_EQ(Robot().Click(*form->Box), "");
    ASSERT_EQ(GetActiveWindow(), HwndOf(form));
    SetForegroundWindow(GetDesktopWindow());
    EventLoop().Pump();
    EXPECT_EQ(Robot().Mismatch(), "");
    EXPECT_EQ(GetActiveWindow(), HwndOf(form));
    EXPECT_EQ(GetFocus(), HwndOf(form->Box));

    EventLoop().SetUserInputSource(nullptr);
    SetForegroundWindow(HwndOf(form));
    HostPump();
    ASSERT_EQ(GetActiveWindow(), HwndOf(form));
    SetForegroundWindow(GetDesktopWindow());
    HostPump();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(Screen().ActiveForm(), form);
}

// Messages that tell a window what to show, counted per window as they are sent.
std::map<std::pair<HWND, UINT>, int> told;

LRESULT CALLBACK CountTelling(int code, WPARAM wp, LPARAM lp)
{
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION &&
        (m->message == WM_SETTEXT || m->message == BM_SETCHECK || m->message == CB_SETCURSEL ||
         m->message == CB_ADDSTRING || m->message == WM_WINDOWPOSCHANGING || m->message == WM_ENABLE))
        ++told[{m->hwnd, m->message}];
    return CallNextHookEx(nullptr, code, wp, lp);
}

int Told(TControl* c, UINT message) { return told[{HwndOf(c), message}]; }

TEST_F(Win32Backend, AHiddenFormsWindowsLearnOnlyRealChangesWhenItShowsOrIsRead)
{
    form->Hide();
    told.clear();
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountTelling, nullptr, GetCurrentThreadId());
    // Changes that come back to what the windows show, and two real ones.
    form->Box->SetChecked(true);
    form->Box->SetChecked(false);
    form->Ok->SetCaption("Go");
    form->Ok->SetCaption("OK");
    form->Ok->SetBounds(120, 40, 75, 25);
    form->Ok->SetBounds(120, 8, 75, 25);
    form->List->SetEnabled(false);
    form->List->SetEnabled(true);
    form->List->SetItemIndex(2);
    form->List->SetItemIndex(1);
    form->Box->SetCaption("Other");
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(SendMessageA(HwndOf(form->List), CB_GETCURSEL, 0, 0), -1);

    form->Show();
    EXPECT_EQ(Told(form->Box, WM_SETTEXT), 1);
    EXPECT_EQ(Told(form->List, CB_SETCURSEL), 1);
    for (TControl* c : std::initializer_list<TControl*>{form->Box, form->Ok, form->List})
        for (UINT message : {UINT(BM_SETCHECK), UINT(WM_WINDOWPOSCHANGING), UINT(WM_ENABLE)})
            EXPECT_EQ(Told(c, message), 0) << c->Name << " " << message;
    EXPECT_EQ(Told(form->Ok, WM_SETTEXT), 0);
    EXPECT_EQ(SendMessageA(HwndOf(form->List), CB_GETCURSEL, 0, 0), 1);

    // Read by automation, a hidden form's control shows what the layer has.
    form->Hide();
    form->Box->SetChecked(true);
    EXPECT_EQ(SendMessageA(HwndOf(form->Box), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(Robot().Shown(*form->Box).Checked);
    EXPECT_EQ(SendMessageA(HwndOf(form->Box), BM_GETCHECK, 0, 0), BST_CHECKED);
    UnhookWindowsHookEx(hook);
}

TEST_F(Win32Backend, ALabelHasNoWindowItsParentDrawsItAndTakesItsInput)
{
    HWND window = HwndOf(form);
    EXPECT_EQ(HwndOf(form->Note), window);
    EXPECT_EQ(FindWindowExA(window, nullptr, nullptr, "Note"), nullptr);
    TSteps steps;
    EventLoop().SetUserInputSource(&steps);
    int clicks = 0;
    form->Note->OnClick = [&](TObject*) { ++clicks; };
    EXPECT_EQ(Robot().Click(*form->Note), "");
    EXPECT_EQ(clicks, 1);
    // A press on the label and a release elsewhere is no click.
    const LPARAM on = MAKELPARAM(10, 66), off = MAKELPARAM(10, 100);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, on);
    SendMessageA(window, WM_LBUTTONUP, 0, off);
    EXPECT_EQ(clicks, 1);
    form->Note->SetHint("A note");
    EXPECT_EQ(Robot().Rest(*form->Note), "");
    EXPECT_EQ(Robot().ShownHint(), "A note");
    form->Note->SetCaption("Later");
    form->Note->SetBounds(8, 90, 60, 13);
    const TShownState shown = Robot().Shown(*form->Note);
    EXPECT_EQ(shown.Caption, "Later");
    EXPECT_EQ(shown.Top, 90);
    EXPECT_EQ(Robot().Mismatch(), "");
    // Disabled, it takes no click: the press goes to the form under it.
    form->Note->SetEnabled(false);
    EXPECT_FALSE(Robot().Shown(*form->Note).Enabled);
    EXPECT_EQ(Robot().Click(*form->Note), "Note is disabled");
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 95));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 95));
    EXPECT_EQ(clicks, 1);
}

// A glyph given while the button shows is drawn at once.
TEST_F(Win32Backend, AGlyphSetWhileTheButtonShowsIsDrawn)
{
    HostPump(50);
    auto showsRed = [&] {
        RECT r;
        GetWindowRect(HwndOf(form->Ok), &r);
        HDC screen = GetDC(nullptr);
        bool found = false;
        for (int y = r.top; y < r.bottom && !found; ++y)
            for (int x = r.left; x < r.right && !found; ++x)
                found = GetPixel(screen, x, y) == RGB(255, 0, 0);
        ReleaseDC(nullptr, screen);
        return found;
    };
    EXPECT_FALSE(showsRed());
    form->Ok->SetGlyph(MakeBitmap({"XXXX", "XXXX", "XXXX", "XXXX"}, "X", {0xff0000}));
    HostPump(50);
    EXPECT_TRUE(showsRed());
}

// Two panels over the same place and a button on the hidden one.
class TStackForm final : public TForm {
public:
    TStackForm() : TForm(&Application())
    {
        Name = "StackForm";
        SetBounds(40, 40, 0, 0);
        SetClientSize(200, 100);
        for (TPanel*& p : Panels) {
            p = Make<TPanel>(this, this, &p == &Panels[0] ? "Under" : "Over");
            p->SetBounds(10, 10, 100, 60);
        }
        Panels[1]->SetVisible(false);
        Button = Make<TBitBtn>(this, Panels[1], "Button");
        Button->SetBounds(5, 5, 50, 20);
        Button->SetCaption("Later");
    }
    TPanel* Panels[2];
    TBitBtn* Button;
};

BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

HWND WindowAt(TForm* form, int x, int y)
{
    return ChildWindowFromPointEx(reinterpret_cast<HWND>(form->Handle()), POINT{x, y}, CWP_SKIPINVISIBLE);
}

TEST_F(Win32Backend, AHiddenControlsWindowIsMadeWhenItShowsOrItsHandleIsAsked)
{
    auto* stack = new TStackForm;
    stack->Show();
    // Only the panel that shows has a window, and no button lies in it yet.
    int children = 0;
    EnumChildWindows(reinterpret_cast<HWND>(stack->Handle()), CountChild, reinterpret_cast<LPARAM>(&children));
    EXPECT_EQ(children, 1);
    // Made later, the later panel still lies over the earlier one, and its
    // button comes with it.
    stack->Panels[1]->SetVisible(true);
    EXPECT_EQ(WindowAt(stack, 50, 50), HwndOf(stack->Panels[1]));
    EXPECT_TRUE(IsWindowVisible(FindWindowExA(HwndOf(stack->Panels[1]), nullptr, "BUTTON", "Later")));
    // The earlier one made after the later: still under it.
    auto* again = new TStackForm;
    again->Panels[0]->SetVisible(false);
    again->Panels[1]->SetVisible(true);
    again->Show();
    again->Panels[0]->SetVisible(true);
    EXPECT_EQ(WindowAt(again, 50, 50), HwndOf(again->Panels[1]));
    // Asked for, a hidden control's handle is a window, hidden.
    auto* asked = new TStackForm;
    asked->Show();
    HWND button = HwndOf(asked->Button);
    ASSERT_TRUE(IsWindow(button));
    EXPECT_FALSE(IsWindowVisible(button));
    EXPECT_EQ(Robot().Mismatch(), "");
}

TEST_F(Win32Backend, KeysReachTheLayerOnlyEvenThroughTheHostsOwnLoop)
{
    form->SetActiveControl(form->Box);
    HWND box = HwndOf(form->Box);
    ASSERT_EQ(GetFocus(), box);
    // A check box of the system would turn itself on the key's release too.
    PostMessageA(box, WM_KEYDOWN, VK_SPACE, 0x00390001);
    PostMessageA(box, WM_CHAR, ' ', 0x00390001);
    PostMessageA(box, WM_KEYUP, VK_SPACE, 0xC0390001);
    HostPump();
    EXPECT_TRUE(form->Box->Checked());
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    PostMessageA(box, WM_KEYDOWN, VK_TAB, 0x000F0001);
    HostPump();
    EXPECT_EQ(form->ActiveControl(), form->List);
    EXPECT_EQ(GetFocus(), HwndOf(form->List));
    // The list takes Down from the layer, not from the system's list.
    PostMessageA(HwndOf(form->List), WM_KEYDOWN, VK_DOWN, 0x01500001);
    HostPump();
    EXPECT_EQ(form->List->ItemIndex(), 0);
    EXPECT_EQ(SendMessageA(HwndOf(form->List), CB_GETCURSEL, 0, 0), 0);
}

// Keys as the keyboard sends them, through the system's input, to our
// window made the foreground one; with mods held down around them.
void Press(std::initializer_list<WORD> mods, WORD key)
{
    std::vector<INPUT> input;
    auto add = [&](WORD vk, DWORD flags) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.dwFlags = flags;
        input.push_back(i);
    };
    for (WORD m : mods)
        add(m, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    for (WORD m : mods)
        add(m, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// Runs a message loop until done holds or two seconds have passed.
template <class F, class Done>
bool PumpUntil(F&& pump, Done&& done)
{
    const DWORD end = GetTickCount() + 2000;
    while (!done() && GetTickCount() < end) {
        pump();
        Sleep(5);
    }
    return done();
}

// A person's keys: Ctrl with Tab and PgDn reach the layer with the modifier
// held, and a key's character, which the system's translation makes, reaches
// it once, through our loop as through the host's.
TEST_F(Win32Backend, APersonsKeysReachTheLayerWithModifiersAndCharacters)
{
    auto* tabs = Make<TTabSet>(form, form, "Tabs");
    tabs->SetBounds(0, 100, 220, 19);
    tabs->SetTabs({"A", "B", "C"});
    std::string typed;
    form->OnKeyPress = [&](TObject*, char c) { typed += c; };
    form->SetActiveControl(form->Box);
    SetForegroundWindow(HwndOf(form));
    auto ours = [] { EventLoop().DispatchMessages(); };
    auto hosts = [] { HostPump(); };

    Press({VK_CONTROL}, VK_TAB);
    EXPECT_TRUE(PumpUntil(ours, [&] { return tabs->TabIndex() == 1; })) << tabs->TabIndex();
    Press({VK_CONTROL}, VK_NEXT);
    EXPECT_TRUE(PumpUntil(ours, [&] { return tabs->TabIndex() == 2; })) << tabs->TabIndex();
    Press({VK_CONTROL, VK_SHIFT}, VK_TAB);
    EXPECT_TRUE(PumpUntil(hosts, [&] { return tabs->TabIndex() == 1; })) << tabs->TabIndex();
    EXPECT_EQ(form->ActiveControl(), form->Box);
    EXPECT_TRUE(typed.empty());

    const WORD point = static_cast<WORD>(VkKeyScanA('.') & 0xFF);
    Press({}, '1');
    Press({}, point);
    Press({}, VK_BACK);
    EXPECT_TRUE(PumpUntil(ours, [&] { return typed.size() >= 3; }));
    Press({}, '2');
    EXPECT_TRUE(PumpUntil(hosts, [&] { return typed.size() >= 4; }));
    HostPump(50);
    EXPECT_EQ(typed, "1.\b2");
}

TEST_F(Win32Backend, ModalLoopDisablesTheHostsWindowsUntilItEnds)
{
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, nullptr, nullptr, nullptr,
                                nullptr);
    form->Hide();
    TSteps steps;
    bool hostEnabled = true;
    steps.Steps = {[&] {
        hostEnabled = IsWindowEnabled(host) != FALSE;
        EXPECT_EQ(Robot().Click(*form->Ok), "");
    }};
    EventLoop().SetUserInputSource(&steps);
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(hostEnabled);
    EXPECT_TRUE(IsWindowEnabled(host));
    DestroyWindow(host);
}

TEST_F(Win32Backend, WithoutAutomationTheLoopWaitsForRealInput)
{
    form->Hide();
    // What a person's click leaves in the queue; should it not arrive, the
    // timer ends the wait.
    EventLoop().Post([&] { PostMessageA(HwndOf(form->Ok), BM_CLICK, 0, 0); });
    int guard = Clock().SetTimer(5000, [&] { form->ModalResult = mrAbort; });
    EXPECT_EQ(form->ShowModal(), mrOk);
    Clock().KillTimer(guard);
    // Real timers, on the real clock.
    int fired = 0;
    int id = Clock().SetTimer(10, [&] { ++fired; });
    HostPump(200);
    Clock().KillTimer(id);
    EXPECT_GT(fired, 0);
}

TEST_F(Win32Backend, UnderAutomationTimeAndScreenAreTheScriptsOwn)
{
    TSteps steps;
    EventLoop().SetUserInputSource(&steps);
    int fired = 0;
    int id = Clock().SetTimer(100, [&] { ++fired; });
    HostPump(150);
    EXPECT_EQ(fired, 0);
    Robot().Advance(250);
    EXPECT_EQ(fired, 2);
    Clock().KillTimer(id);
    Robot().SetScreenSize(800, 600);
    EXPECT_EQ(Screen().Width(), 800);
    EXPECT_EQ(Screen().Height(), 600);
}

TEST_F(Win32Backend, PostedMessagesAndReleasesGoThroughTheHostsPump)
{
    bool delivered = false;
    EventLoop().Post([&] { delivered = true; });
    const std::uint64_t serial = form->Serial;
    form->Release();
    HostPump();
    EXPECT_TRUE(delivered);
    for (auto* f : Screen().Forms())
        EXPECT_NE(f->Serial, serial);
}

TEST_F(Win32Backend, AMoveToAMonitorOfAnotherDpiScalesTheFormAndTakesTheSuggestedPlace)
{
    const HWND window = HwndOf(form);
    auto placeInForm = [&](TControl* c) {
        RECT r;
        GetWindowRect(HwndOf(c), &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        return std::vector<long>{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    auto fontHeight = [](HWND hwnd) {
        LOGFONTA font{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
        return font.lfHeight;
    };
    auto textHeight = [](HWND hwnd) {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)));
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        return tm.tmHeight;
    };
    RECT suggested{60, 50, 460, 350};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->ScaledPixelsPerInch(), 144);
    EXPECT_EQ(placeInForm(form->Ok), (std::vector<long>{180, 12, 113, 38}));
    EXPECT_EQ(form->ClientWidth(), 330);
    // The text grows with the form: in a scalable face, 1.5 times as high.
    EXPECT_NEAR(textHeight(HwndOf(form->Box)), 1.5 * 13, 1.0);
    RECT now;
    GetWindowRect(window, &now);
    EXPECT_EQ(now.left, 60);
    EXPECT_EQ(now.top, 50);
    EXPECT_EQ(now.right - now.left, form->Width());
    EXPECT_EQ(form->Left(), 60);

    // Back on a monitor of 96: the designed lengths again.
    suggested = RECT{30, 20, 250, 170};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(placeInForm(form->Ok), (std::vector<long>{120, 8, 75, 25}));
    EXPECT_EQ(form->ClientWidth(), 220);
    EXPECT_EQ(fontHeight(HwndOf(form->Box)), -11);
}

TEST_F(Win32Backend, OurWindowsArePerMonitorAwareAndTheHostsThreadKeepsItsAwareness)
{
    using TGetThreadContext = void*(WINAPI*)();
    using TGetWindowContext = void*(WINAPI*)(HWND);
    using TAwarenessOf = int(WINAPI*)(void*);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    auto threadContext = reinterpret_cast<TGetThreadContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto windowContext = reinterpret_cast<TGetWindowContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
    auto awarenessOf = reinterpret_cast<TAwarenessOf>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (!threadContext || !windowContext || !awarenessOf)
        GTEST_SKIP() << "no per-monitor DPI on this system";
    const int before = awarenessOf(threadContext());
    auto* other = new TTestForm;
    other->Show();
    constexpr int kPerMonitor = 2;
    EXPECT_EQ(awarenessOf(windowContext(HwndOf(other))), kPerMonitor);
    EXPECT_EQ(awarenessOf(windowContext(HwndOf(other->Ok))), kPerMonitor);
    EXPECT_EQ(awarenessOf(threadContext()), before);
}

// The dialog's lists and texts as designed at 96, scaled to ppi.
class TScaledForm final : public TForm {
public:
    explicit TScaledForm(int ppi) : TForm(&Application())
    {
        Name = "ScaledForm";
        SetCaption("Scaled");
        SetFont(SansSerif(true));
        SetBounds(20, 20, 0, 0);
        SetClientSize(204, 120);
        Box = Make<TGroupBox>(this, this, "Box");
        Box->SetBounds(6, 4, 128, 93);
        Box->SetCaption(" Width ");
        Box->TabOrder = 0;
        Box->TabStop = true;
        Two = Make<TComboBox>(this, Box, "Two");
        Two->SetBounds(20, 18, 80, 21);
        Two->SetFont(SansSerif(false));
        Two->SetItems({"Auto", "Exactly"});
        Two->SetItemIndex(1);
        Two->TabOrder = 0;
        Six = Make<TComboBox>(this, Box, "Six");
        Six->SetBounds(20, 44, 80, 21);
        Six->SetFont(SansSerif(false));
        Six->SetItems({"Left", "Right", "Center", "Inside", "Outside", "Exact"});
        Six->SetItemIndex(0);
        Six->TabOrder = 1;
        Number = Make<TLabel>(this, Box, "Number");
        Number->SetBounds(33, 70, 31, 16);
        Number->SetFont(SansSerif(false, clBlack, -13));
        Number->SetCaption("1.50");
        Value = Make<TLabel>(this, Box, "Value");
        Value->SetBounds(72, 47, 30, 13);
        Value->SetFont(SansSerif(false, clWindowText));
        Value->Transparent = true;
        Value->SetCaption("= 3.81");
        Ok = Make<TBitBtn>(this, this, "Ok");
        Ok->SetBounds(139, 33, 60, 26);
        Ok->SetCaption("Exact");
        Ok->ModalResult = mrOk;
        Ok->SetDefault(true);
        Ok->TabOrder = 1;
        Exit = Make<TBitBtn>(this, this, "Exit");
        Exit->SetBounds(139, 4, 60, 26);
        Exit->ModalResult = mrCancel;
        Exit->Cancel = true;
        Exit->TabOrder = 2;
        ChangeScale(ppi);
    }
    TGroupBox* Box;
    TComboBox *Two, *Six;
    TLabel *Number, *Value;
    TBitBtn *Ok, *Exit;
};

struct TTextSize {
    SIZE Size{};
    std::string Face;
    LONG Weight = 0;
};

TTextSize TextIn(HFONT font, const char* text)
{
    TTextSize out;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &out.Size);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    out.Face = face;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    out.Weight = tm.tmWeight;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return out;
}

HWND DroppedListOf(HWND combo)
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
}

class Win32Scaled : public ::testing::Test {
protected:
    void TearDown() override
    {
        EventLoop().SetUserInputSource(nullptr);
        for (auto* f : std::vector<TForm*>(Screen().Forms()))
            Application().DestroyComponent(f);
        HostPump();
    }
};

// Each list drops down far enough for all its items, each item as high as
// its text, at every scale.
TEST_F(Win32Scaled, ADroppedListShowsEveryItem)
{
    for (int ppi : {96, 144, 192}) {
        auto* form = new TScaledForm(ppi);
        form->Show();
        for (TComboBox* box : {form->Two, form->Six}) {
            SCOPED_TRACE(box->Name + " at " + std::to_string(ppi));
            const HWND combo = HwndOf(box);
            SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
            const HWND list = DroppedListOf(combo);
            ASSERT_TRUE(list);
            ASSERT_TRUE(IsWindowVisible(list));
            RECT r;
            GetClientRect(list, &r);
            const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
            const int item = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
            EXPECT_EQ(count, static_cast<int>(box->Items().size()));
            EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
            EXPECT_GE(r.bottom / std::max(item, 1), count)
                << "list " << r.right << "x" << r.bottom << ", items of " << item;
            SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
        }
        Application().DestroyComponent(form);
        HostPump();
    }
}

// At 96 the designed bitmap face; scaled, text grows with the form: 1.5
// and 2 times as high at 144 and 192, within a pixel.
TEST_F(Win32Scaled, TextGrowsWithTheForm)
{
    struct TCase {
        const char* Name;
        std::function<HFONT(TScaledForm&)> Font;
    };
    auto drawn = [](TControl* c) { return dynamic_cast<win32::TGraphicPeer&>(*c->Peer()).Drawn().Font; };
    const std::vector<TCase> cases = {
        {"list", [](TScaledForm& f) { return reinterpret_cast<HFONT>(SendMessageA(HwndOf(f.Two), WM_GETFONT, 0, 0)); }},
        {"group box",
         [](TScaledForm& f) { return reinterpret_cast<HFONT>(SendMessageA(HwndOf(f.Box), WM_GETFONT, 0, 0)); }},
        {"label of 13", [&](TScaledForm& f) { return drawn(f.Number); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::map<int, TTextSize> at;
        for (int ppi : {96, 144, 192}) {
            auto* form = new TScaledForm(ppi);
            form->Show();
            at[ppi] = TextIn(c.Font(*form), "Exactly");
            Application().DestroyComponent(form);
            HostPump();
        }
        EXPECT_EQ(at[96].Face, "MS Sans Serif");
        // Bold stays bold in the scalable face.
        EXPECT_EQ(at[144].Weight, at[96].Weight);
        EXPECT_EQ(at[192].Weight, at[96].Weight);
        const double h = at[96].Size.cy;
        EXPECT_NEAR(at[144].Size.cy, 1.5 * h, 1.0);
        EXPECT_NEAR(at[192].Size.cy, 2.0 * h, 1.0);
        EXPECT_NEAR(at[192].Size.cx, 2.0 * at[96].Size.cx, 0.2 * at[96].Size.cx);
    }
}

// A scaled label whose text runs wider than its designed place in the
// scalable face is drawn in a narrowed font that fits it, as high; at 96
// the designed face fits as it is.
TEST_F(Win32Scaled, AScaledLabelsTextFitsItsPlace)
{
    for (int ppi : {96, 144, 192}) {
        SCOPED_TRACE(ppi);
        auto* form = new TScaledForm(ppi);
        form->Show();
        const win32::TDrawnState& shown = dynamic_cast<win32::TGraphicPeer&>(*form->Value->Peer()).Drawn();
        const int room = shown.Place.right - shown.Place.left;
        HDC dc = GetDC(nullptr);
        const HFONT fitted = win32::FittedFont(dc, shown.Caption, shown.Font, room);
        ReleaseDC(nullptr, dc);
        const TTextSize own = TextIn(shown.Font, shown.Caption.c_str()), drawn = TextIn(fitted, shown.Caption.c_str());
        EXPECT_LE(drawn.Size.cx, room);
        EXPECT_EQ(drawn.Size.cy, own.Size.cy);
        if (ppi == 96)
            EXPECT_EQ(fitted, shown.Font);
        Application().DestroyComponent(form);
        HostPump();
    }
}

// Enter and Esc on an open list close it and go no further; F4 and Alt+Down
// open it, each a real key message.
TEST_F(Win32Scaled, KeysOnAnOpenListStayInTheList)
{
    TSteps steps;
    EventLoop().SetUserInputSource(&steps);
    auto* form = new TScaledForm(96);
    form->Show();
    int changes = 0;
    form->Six->OnChange = [&](TObject*) { ++changes; };
    ASSERT_EQ(Robot().Click(*form->Six), "");
    const HWND combo = HwndOf(form->Six);
    auto dropped = [&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; };
    EXPECT_FALSE(dropped());
    EXPECT_EQ(Robot().Key(TKey::F4, {}, 0), "");
    EXPECT_TRUE(dropped());
    EXPECT_TRUE(form->Six->DroppedDown());
    EXPECT_EQ(Robot().Key(TKey::Escape, {}, 0), "");
    EXPECT_FALSE(dropped());
    EXPECT_FALSE(form->Six->DroppedDown());
    EXPECT_EQ(form->ModalResult, mrNone);
    EXPECT_TRUE(IsWindowVisible(HwndOf(form)));

    TShiftState alt;
    alt.Alt = true;
    EXPECT_EQ(Robot().Key(TKey::Down, alt, 0), "");
    EXPECT_TRUE(dropped());
    // The pointer rests on another item: Enter takes it, and only the list closes.
    SendMessageA(DroppedListOf(combo), LB_SETCURSEL, 3, 0);
    EXPECT_EQ(Robot().Key(TKey::Enter, {}, 0), "");
    EXPECT_FALSE(dropped());
    EXPECT_EQ(form->Six->ItemIndex(), 3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form->ModalResult, mrNone);
    // Closed, Enter and Esc are the dialog's again.
    EXPECT_EQ(Robot().Key(TKey::Escape, {}, 0), "");
    EXPECT_EQ(form->ModalResult, mrCancel);
}

// A focused group box marks its caption; the system's draws nothing for it.
TEST_F(Win32Scaled, AFocusedGroupBoxMarksItsCaption)
{
    auto* form = new TScaledForm(96);
    form->Show();
    const HWND box = HwndOf(form->Box);
    auto caption = [&] {
        HostPump(50);
        UpdateWindow(box);
        std::vector<COLORREF> pixels;
        HDC dc = GetDC(box);
        // Along the line just above the caption's text, from the frame's left edge.
        for (int x = 0; x < 60; ++x)
            pixels.push_back(GetPixel(dc, x, 0));
        ReleaseDC(box, dc);
        return pixels;
    };
    form->SetActiveControl(form->Ok);
    const std::vector<COLORREF> unfocused = caption();
    form->SetActiveControl(form->Box);
    ASSERT_EQ(GetFocus(), box);
    const std::vector<COLORREF> focused = caption();
    EXPECT_NE(focused, unfocused);
    int dark = 0;
    for (COLORREF c : focused)
        dark += GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
    EXPECT_GE(dark, 10) << "a dotted line";
    form->SetActiveControl(form->Ok);
    EXPECT_EQ(caption(), unfocused);
}

TEST(Win32BackendRestart, MakesItsWindowsAgainAfterTheBackEndEnded)
{
    for (int round = 0; round < 2; ++round) {
        auto* form = new TTestForm;
        form->Show();
        EXPECT_TRUE(IsWindowVisible(HwndOf(form->Ok)));
        Application().DestroyComponent(form);
        ShutdownDrivers();
    }
}

} // namespace
