#pragma once
// The native Windows back-end: every control a window of its own, every
// behaviour still the layer's. A native notification becomes the layer's
// user action; a change the layer reports updates the native control; no
// native control changes its state by itself.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Driver.h"
#include "vcl/EventLoop.h"
#include "vcl/Forms.h"
#include "vcl/Robot.h"

namespace vcl::win32 {

// Native calls made on the layer's behalf. The notifications they cause
// (activation, moves) are the layer's own doing, not the user's.
class TSyncScope {
public:
    TSyncScope();
    ~TSyncScope();
    TSyncScope(const TSyncScope&) = delete;
    TSyncScope& operator=(const TSyncScope&) = delete;
};
bool Syncing();

// Runs a user's action in the layer: a hint showing ends first, and anything
// the action raises goes to the error box, never through a window procedure.
void UserInput(const std::function<void()>& action);
// A layer call from a window procedure that is no user's input.
void Guarded(const std::function<void()>& action);

// Window messages of our own controls, so that automation reads what a
// drawn control shows as it reads a system control.
enum : UINT {
    ZM_GETCOUNT = WM_APP + 0x40, // items of a tab strip
    ZM_GETTEXT,                  // wParam index, lParam std::string*
    ZM_GETCURSEL,
    ZM_GETITEMRECT, // wParam index, lParam RECT*
    ZM_POSTED,      // the message window: one posted layer message
};

class TPeer : public IControlPeer {
public:
    explicit TPeer(TControl& control);
    ~TPeer() override;
    void Changed(TProp what) override;
    std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(hwnd_); }

    HWND Hwnd() const { return hwnd_; }
    TControl& Control() const { return control_; }
    static TPeer* From(HWND hwnd);

    // A notification the native control sent its parent (WM_COMMAND).
    virtual void Command(WORD code) {}
    virtual bool DrawItem(const DRAWITEMSTRUCT& item) { return false; }
    // Text colour and background of a system control that asks its parent.
    virtual HBRUSH CtlColor(HDC dc);
    // What automation reads back; system controls answer from the window.
    virtual std::string ShownCaption() const;
    virtual bool ShownItems(std::vector<std::string>& items, int& index) const { return false; }
    virtual bool ShownChecked() const { return false; }
    TCursor ShownCursor() const;
    // How a user's click reaches this control.
    enum class TClickPath { Button, Static, Mouse, Combo, None };
    virtual TClickPath ClickPath() const { return TClickPath::Mouse; }

    LRESULT CallOld(UINT msg, WPARAM wp, LPARAM lp);

protected:
    // Makes the native window under the parent's and subclasses it.
    void CreateNative(const char* className, DWORD style, DWORD exStyle = 0);
    virtual LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp);
    virtual void ApplyBounds();
    void ApplyFont();
    virtual void ApplyVisible();
    virtual void ApplyEnabled();
    // The form's native focus follows the layer's again.
    void RefocusForm();
    HWND ParentHwnd() const;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    TControl& control_;
    HWND hwnd_ = nullptr;
    WNDPROC old_ = nullptr;
    bool mouseDown_ = false;
};

std::unique_ptr<TPeer> MakeFormPeer(TForm& form);
std::unique_ptr<TPeer> MakeButtonPeer(TControl& control); // check box, group box, bit button
std::unique_ptr<TPeer> MakeComboPeer(TComboBox& box);
std::unique_ptr<TPeer> MakeStaticPeer(TControl& control); // label, shape, image, panel, notebook, page
std::unique_ptr<TPeer> MakeSpinPeer(TSpinButton& spin);
std::unique_ptr<TPeer> MakeTabSetPeer(TTabSet& tabs);

// The form whose window holds hwnd, if it is one of ours.
TForm* FormOf(HWND hwnd);

// The form peer's part that others call.
void ApplyFormFocus(TForm& form);
void RedrawButtons(TForm& form);

// Drawing helpers.
COLORREF ColorRef(TColor color);
HFONT FontFor(const TFont& font);
HBRUSH FaceBrush();
enum class TGlyphLook { Normal, Greyed };
// Draws columns [srcX, srcX + width) of the bitmap with its top-left at x, y.
void DrawBitmap(HDC dc, const TBitmap& bitmap, int x, int y, int srcX, int width, TGlyphLook look);
void StretchBitmap(HDC dc, const TBitmap& bitmap, const RECT& to);
HCURSOR CursorFor(TCursor cursor);
void FreeDrawingObjects();

// Our window classes, registered with the library's module.
HINSTANCE Module();
const char* ContainerClass(); // forms, panels, pages, shapes, images
const char* SpinClass();
const char* TabClass();

// Peers by control kind, the dialog frame's size and the hint window.
class TWin32WindowDriver final : public IWindowDriver {
public:
    ~TWin32WindowDriver() override;
    std::unique_ptr<IControlPeer> CreatePeer(TControl& control) override;
    int FrameWidth() const override;
    int FrameHeight() const override;
    void ShowHintFor(TControl* control, const std::string& text) override;

    std::string ShownHint() const;
    HWND HintHwnd() const { return hintWindow_; }

private:
    HWND HintWindow();
    HWND hintWindow_ = nullptr;
};

// The thread's window messages, our key handling taken before dispatch, and
// the hidden window that posted layer messages wake.
class TWin32EventDriver final : public IEventDriver {
public:
    TWin32EventDriver();
    ~TWin32EventDriver() override;
    TNativeEvent HandleNext() override;
    bool Wait(unsigned timeoutMs) override;
    void Wake() override;
    std::unique_ptr<IModalScope> BeginModal(TForm& form) override;

    // Keys and button presses for our windows, taken before dispatch; true
    // when the message was used up.
    bool PreTranslate(MSG& msg);
    void KeyMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // A real mouse moving over our windows; its rest shows a hint.
    void MouseMoved(HWND hwnd);
    // A person's click ends the hint, and it stays away until the pointer
    // goes to another control.
    bool HoverSuppressed(HWND hwnd) const { return !EventLoop().Automated() && hwnd == clickedWindow_; }
    // Modifier keys automation holds down for the next key message only.
    void HoldModifiers(TShiftState shift);
    void ReleaseModifiers();

private:
    void Process(MSG& msg);

    HWND messageWindow_ = nullptr;
    bool robotKeyState_ = false;
    BYTE savedKeys_[256] = {};
    HWND lastMouseWindow_ = nullptr;
    HWND clickedWindow_ = nullptr;
};

class TWin32TimerDriver final : public ITimerDriver {
public:
    std::uintptr_t StartTimer(unsigned intervalMs) override;
    void StopTimer(std::uintptr_t nativeId) override;
    std::uint64_t NowMs() const override { return GetTickCount64(); }
};

class TWin32ScreenDriver final : public IScreenDriver {
public:
    int Width() const override { return GetSystemMetrics(SM_CXSCREEN); }
    int Height() const override { return GetSystemMetrics(SM_CYSCREEN); }
};

std::unique_ptr<IRobotDriver> MakeRobot();

// This back-end's own drivers, for its other parts.
TWin32WindowDriver& Windows();
TWin32EventDriver& Events();

} // namespace vcl::win32
