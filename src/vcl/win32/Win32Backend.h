#pragma once
// The native Windows back-end: every windowed control a window of its own,
// labels, shapes and images drawn by their parent, every behaviour still the
// layer's. A native notification becomes the layer's user action; a change
// the layer reports updates the native control; no native control changes
// its state by itself.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Driver.h"
#include "vcl/EventLoop.h"
#include "vcl/Forms.h"
#include "vcl/HeldChanges.h"
#include "vcl/Robot.h"
#include "vcl/SyncScope.h"
#include "vcl/UserInput.h"
#include "vcl/win32/Win32Dpi.h"
#include "vcl/win32/Win32Messages.h"

namespace vcl::win32 {

// What we do on the layer's behalf, we do per-monitor DPI aware.
using TSyncScope = vcl::TSyncScope<TDpiScope>;
inline bool Syncing() { return TSyncScope::Syncing(); }

class TGraphicPeer;

// Native windows learn only real changes, once, when they next matter:
// - a control's window is made once the control is to show (a form's at
//   once), with what the control is then, or when its handle is asked for,
//   as automation does for every control it reads;
// - a change reaches the window at once while its form shows; a hidden
//   form's controls hold their changes back until the form shows, or until
//   automation reads what they show;
// - each applies only what differs from what its window was last given.
class TPeer : public IControlPeer {
public:
    explicit TPeer(TControl& control);
    ~TPeer() override;
    void Changed(TProp what) final;
    // Raised as a WinEvent while the form shows, as the system's controls
    // raise theirs (Win32Accessible.cpp).
    void Announce(TAccessibleChange change) override;
    // Applies what was held back.
    void Flush();
    // The window that shows the control: its own, or for a control drawn by
    // its parent, the parent's; made now if it was not yet.
    std::uintptr_t Handle() const override;
    // Makes the window, and those of its parents, if not made yet; false
    // where none can be.
    bool EnsureWindow();

    // Its own window; none for a control that its parent draws.
    HWND Hwnd() const { return hwnd_; }
    virtual HWND ShowingHwnd() const { return hwnd_; }
    virtual bool Windowed() const { return true; }
    // The control as the window it is or would be, for ZM_DESCRIBE.
    virtual void Describe(TDrawnControl& out) const;
    TControl& Control() const { return control_; }
    static TPeer* From(HWND hwnd);
    static TPeer* Of(const TControl* control);

    // A notification the native control sent its parent (WM_COMMAND).
    virtual void Command(WORD code) {}
    virtual bool DrawItem(const DRAWITEMSTRUCT& item) { return false; }
    // Text colour and background of a system control that asks its parent.
    virtual HBRUSH CtlColor(HDC dc);
    // What automation reads back; system controls answer from the window.
    virtual std::string ShownCaption() const;
    virtual bool ShownItems(std::vector<std::string>& items, int& index) const { return false; }
    virtual bool ShownChecked() const { return false; }
    virtual bool ShownDropped() const { return false; }
    virtual int ShownDroppedItems() const { return 0; }
    TCursor ShownCursor() const { return cursor_; }
    // How a user's click reaches this control, and where: a window and a
    // point of its client area.
    enum class TClickPath { Button, Static, Mouse, Combo, None };
    virtual TClickPath ClickPath() const { return TClickPath::Mouse; }
    virtual HWND InputWindow(POINT& at) const;
    // The control's place on the screen.
    virtual RECT ScreenRect() const;

    // The controls without a window that this window draws, topmost last.
    std::vector<TGraphicPeer*> DrawnChildren() const;
    // The topmost one that shows at a point of the client area.
    TGraphicPeer* DrawnAt(POINT pt, bool enabledOnly) const;
    // The control a point of this window's client area belongs to.
    TControl& ControlAt(POINT pt) const;

    LRESULT CallOld(UINT msg, WPARAM wp, LPARAM lp);

protected:
    // The window the control has: its class and style. A class that draws
    // its text itself takes no font. The window is made now if the control
    // shows (Created then sets it up), else once it is to show.
    void Define(const char* className, DWORD style, DWORD exStyle = 0, bool takesFont = true);
    virtual void Created() {}
    // A window may be made higher than its control.
    virtual int WindowHeight() const { return control_.Height(); }
    virtual void Apply(TProp what);
    virtual LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp);
    // A WM_PAINT: the window's own content, then the controls it draws.
    void PaintWithDrawn();
    virtual bool PaintsItself() const { return false; }
    virtual void PaintOwn(HDC dc);
    virtual void ApplyBounds(bool force = false);
    // A window made or moved where it overlaps a sibling goes over the
    // earlier ones and under the later ones again; where nothing overlaps,
    // the order does not show and costs nothing.
    bool OverlapsSibling() const;
    void RaiseLaterSiblings();
    virtual void ApplyFont();
    virtual void ApplyVisible();
    virtual void ApplyEnabled();
    virtual bool WantsEnabled() const { return control_.Enabled(); }
    // A form's peer: whether its controls hold their changes back now.
    virtual bool HoldsBack() const { return false; }
    bool HeldBack() const;
    bool FormShown() const;
    // Invalidates the window where it shows; a hidden one paints whole when it shows.
    void Redraw(bool erase = false);
    // The form's native focus follows the layer's again.
    void RefocusForm();
    HWND ParentHwnd() const;

    // What the window was last given; bounds_ holds left, top, width, height.
    std::string caption_;
    RECT bounds_{};
    bool visible_ = false, enabled_ = true;
    HFONT font_ = nullptr;
    TCursor cursor_ = crDefault;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    bool WantsWindowNow() const;
    // Makes the native window under the parent's, as the control is now, and
    // subclasses it; then the windows of its children that show.
    void MakeWindow();
    TControl& control_;
    HWND hwnd_ = nullptr;
    // Made once: a window that someone else destroyed is not made again.
    bool made_ = false;
    const char* class_ = nullptr;
    DWORD style_ = 0, exStyle_ = 0;
    bool takesFont_ = true;
    bool systemPaints_ = true; // a system class, which paints into the DC it is given
    WNDPROC old_ = nullptr;
    bool mouseDown_ = false;
    const TControl* pressedDrawn_ = nullptr;
    THeldChanges held_;
};

// What a control without a window of its own shows, as its parent draws it.
struct TDrawnState {
    std::string Caption;
    RECT Place{}; // in the parent's client area
    bool Visible = false;
    bool Enabled = false;
    HFONT Font = nullptr;
};

// Labels, shapes and images have no window: their parent draws them from
// this record, which automation reads back, and takes their mouse input.
class TGraphicPeer final : public TPeer {
public:
    explicit TGraphicPeer(TControl& control);
    ~TGraphicPeer() override;
    HWND ShowingHwnd() const override { return ParentHwnd(); }
    HWND InputWindow(POINT& at) const override;
    RECT ScreenRect() const override;
    std::string ShownCaption() const override { return drawn_.Caption; }
    TClickPath ClickPath() const override { return TClickPath::Mouse; }
    bool Windowed() const override { return false; }
    void Describe(TDrawnControl& out) const override;

    const TDrawnState& Drawn() const { return drawn_; }
    // Only for tests of what automation catches: the record strays from the layer.
    TDrawnState& DrawnForTest() { return drawn_; }
    bool Shows(POINT pt, bool enabledOnly) const;
    void Paint(HDC dc) const;

protected:
    void Apply(TProp what) override;
    void ApplyFont() override { Apply(TProp::Font); }

private:
    TDrawnState Now() const;
    void Invalidate(const RECT& place) const;
    TDrawnState drawn_;
};

std::unique_ptr<TPeer> MakeFormPeer(TForm& form);
std::unique_ptr<TPeer> MakeButtonPeer(TControl& control); // check box, group box, bit button
std::unique_ptr<TPeer> MakeComboPeer(TComboBox& box);
std::unique_ptr<TPeer> MakeStaticPeer(TControl& control); // panel, notebook, page; label, shape, image drawn
std::unique_ptr<TPeer> MakeSpinPeer(TSpinButton& spin);
std::unique_ptr<TPeer> MakeTabSetPeer(TTabSet& tabs);

// The form whose window holds hwnd, if it is one of ours.
TForm* FormOf(HWND hwnd);

// A screen reader's question for a window's client area (WM_GETOBJECT),
// answered with the object of ours for the window (Win32Accessible.cpp);
// 0 where the system's object answers. The object is let go, and its
// clients cut off, when the window goes.
LRESULT AnswerGetObject(HWND hwnd, WPARAM wp, LPARAM lp);
void ForgetAccessible(HWND hwnd);

// The form peer's part that others call.
void ApplyFormFocus(TForm& form);
void RedrawButtons(TForm& form);

// Drawing helpers.
COLORREF ColorRef(TColor color);
// The font a control of a form at ppi draws with: where the form is scaled,
// a face whose glyphs scale stands in for a bitmap face.
HFONT FontFor(const TFont& font, int ppi);
// The font the control draws with, at its form's scale.
HFONT FontFor(const TControl& control);
// The font with glyphs of another average width, its height the same.
HFONT NarrowedFor(HFONT font, int averageWidth);
// The font, or a narrowed one, in which the text fits room pixels.
HFONT FittedFont(HDC dc, const std::string& text, HFONT font, int room);
HBRUSH FaceBrush();
enum class TGlyphLook { Normal, Greyed };
// Draws columns [srcX, srcX + width) of the bitmap with its top-left at x, y,
// scaled from 96 pixels per inch to ppi.
void DrawBitmap(HDC dc, const TBitmap& bitmap, int x, int y, int srcX, int width, TGlyphLook look, int ppi = 96);
void StretchBitmap(HDC dc, const TBitmap& bitmap, const RECT& to);
HCURSOR CursorFor(TCursor cursor);
// Also lets the library be unloaded again once none of its windows is left.
void FreeDrawingObjects();

// Holds the library loaded from its first window on: a window whose
// procedure was unmapped would fault at the next message, and a host may free
// the library from another thread, where its windows cannot be destroyed.
// FreeDrawingObjects lets go, on the host's call that ends the back-end.
void HoldModule();

// Our window classes, registered with the library's module.
HINSTANCE Module();
const char* ContainerClass(); // forms, panels, notebooks, pages
const char* SpinClass();
const char* TabClass();

// Peers by control kind, the dialog frame's size and the hint window.
class TWin32WindowDriver final : public IWindowDriver {
public:
    ~TWin32WindowDriver() override;
    std::unique_ptr<IControlPeer> CreatePeer(TControl& control) override;
    int FrameWidth(int ppi) const override;
    int FrameHeight(int ppi) const override;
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
    // A real mouse moving over a control of our windows; its rest shows a hint.
    void MouseMoved(HWND hwnd, const TControl* over);
    // A person's click ends the hint, and it stays away until the pointer
    // goes to another control.
    bool HoverSuppressed(const TControl* over) const { return !EventLoop().Automated() && over == clickedControl_; }
    // Modifier keys automation holds down for the next key message only.
    void HoldModifiers(TShiftState shift);
    void ReleaseModifiers();

private:
    void Process(MSG& msg);

    HWND messageWindow_ = nullptr;
    bool robotKeyState_ = false;
    BYTE savedKeys_[256] = {};
    // Only compared, never followed: the control may be gone.
    const TControl* lastMouseControl_ = nullptr;
    const TControl* clickedControl_ = nullptr;
};

class TWin32TimerDriver final : public ITimerDriver {
public:
    std::uintptr_t StartTimer(unsigned intervalMs) override;
    void StopTimer(std::uintptr_t nativeId) override;
    std::uint64_t NowMs() const override { return GetTickCount64(); }
};

// The screen as per-monitor aware windows see it (Win32Dpi.cpp).
class TWin32ScreenDriver final : public IScreenDriver {
public:
    int Width() const override;
    int Height() const override;
    int PixelsPerInch() const override;
};

std::unique_ptr<IRobotDriver> MakeRobot();

// This back-end's own drivers, for its other parts.
TWin32WindowDriver& Windows();
TWin32EventDriver& Events();

} // namespace vcl::win32
