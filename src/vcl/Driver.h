#pragma once
// The back-end interfaces: one small driver per role, each only what a native
// toolkit must do.
//   IWindowDriver  a peer per control, told of every change; the frame's size;
//                  the hint window
//   IEventDriver   one waiting native event, a wait for input, a wake-up for
//                  posted messages, the host's windows during a modal loop
//   ITimerDriver   the platform's clock and periodic timers (none: virtual time)
//   IScreenDriver  the screen's size and pixels per inch
//   IRobotDriver   a user's input played natively, what shows read back
//                  (vcl/Robot.h)
// Every rule over them is the layer's: posted messages and the modal loop
// (vcl/EventLoop.h), timers and the virtual clock (vcl/VirtualClock.h), the
// robot's checks and the comparison of what shows (vcl/Robot.h). The build
// links one factory file, which defines MakeBackend (src/vcl/CMakeLists.txt):
// the Windows one, the headless one, or on Linux with GTK the module choice
// (vcl/module/BackendChoice.cpp), which picks the GTK module or headless at
// run time, each time the drivers are made.
#include <cstdint>
#include <memory>
#include <string>

namespace vcl {

class IRobotDriver;
class TControl;
class TForm;

// What changed on a control, so that a peer can update only that.
enum class TProp {
    Bounds,
    Caption,
    Visible,
    Enabled,
    Checked,
    Items,
    ItemIndex,
    Font,
    Hint,
    Cursor,
    Glyph,
    Focus,
    Tabs,
    TabIndex,
    PageIndex,
    Default,
    ShowHint,
    Active,
    StepText,
    DroppedDown,
};

// What assistive tools are to hear anew of a control (vcl/AccessibleName.h).
enum class TAccessibleChange { Name, Description, Value, State, Children };

// The back-end's view of one control: made with its form's window, told of
// every property change, destroyed with the window.
class IControlPeer {
public:
    virtual ~IControlPeer() = default;
    virtual void Changed(TProp what) = 0;
    // Tells assistive tools, after a change, that this of the control changed.
    virtual void Announce(TAccessibleChange change) {}
    virtual std::uintptr_t Handle() const = 0;
    // The item an open list highlights now, which may not be the selected
    // one (the pointer rests on another); -1 where the list says none.
    virtual int DroppedItem() const { return -1; }
};

enum class TListOpenKey { F4, Space };

class IWindowDriver {
public:
    virtual ~IWindowDriver() = default;
    virtual std::unique_ptr<IControlPeer> CreatePeer(TControl& control) = 0;
    // Outer size minus client size of a dialog-framed window with a caption,
    // on a screen of ppi pixels per inch.
    virtual int FrameWidth(int ppi) const = 0;
    virtual int FrameHeight(int ppi) const = 0;
    // Shows the hint of a control where the mouse rests, or hides it (null).
    virtual void ShowHintFor(TControl* control, const std::string& text) = 0;
    // The plain key that opens a focused drop-down list on this platform;
    // Alt+Down opens one everywhere.
    virtual TListOpenKey ListOpenKey() const { return TListOpenKey::F4; }
};

enum class TNativeEvent {
    None, // nothing waits
    Handled, // one event went where it belongs
    Quit, // the host's loop is asked to end: the request stays for it
};

// What the native side does while a modal loop runs; undone when destroyed.
class IModalScope {
public:
    virtual ~IModalScope() = default;
};

// The native input under the layer's event loop.
class IEventDriver {
public:
    static constexpr unsigned kForever = ~0u;
    virtual ~IEventDriver() = default;
    // Takes one native event that waits, without waiting for one.
    virtual TNativeEvent HandleNext() = 0;
    // Waits until native input comes, or up to timeoutMs; false when none
    // ever will.
    virtual bool Wait(unsigned timeoutMs) = 0;
    // A message was posted: whichever native loop waits, ours or the host's,
    // is to call EventLoop().RunPosted() soon.
    virtual void Wake() = 0;
    // The host's other windows take no input while the form runs modally.
    virtual std::unique_ptr<IModalScope> BeginModal(TForm& form) { return nullptr; }
    // Whether the calling thread may use the toolkit now: one whose main
    // loop another thread owns refuses every other.
    virtual bool UsableHere() { return true; }
};

// The platform's clock and its periodic timers; a native timer going off is
// reported to Clock().NativeTimerFired.
class ITimerDriver {
public:
    virtual ~ITimerDriver() = default;
    virtual std::uintptr_t StartTimer(unsigned intervalMs) = 0;
    virtual void StopTimer(std::uintptr_t nativeId) = 0;
    virtual std::uint64_t NowMs() const = 0;
};

class IScreenDriver {
public:
    virtual ~IScreenDriver() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // What forms are scaled to when they are made: the primary screen's
    // pixels per inch, in the pixels the back-end's windows are placed in.
    virtual int PixelsPerInch() const { return 96; }
};

// One back-end: a driver per role. The layer calls MakeBackend on the first
// use of any driver, and again on the first use after ShutdownDrivers: once
// per start of the library, which a process may load many times.
struct TBackend {
    std::unique_ptr<IWindowDriver> Windows;
    std::unique_ptr<IEventDriver> Events;
    std::unique_ptr<ITimerDriver> Timers; // null: no clock of its own, time is virtual only
    std::unique_ptr<IScreenDriver> Screen;
    std::unique_ptr<IRobotDriver> Robot;
};
TBackend MakeBackend();

IWindowDriver& WindowDriver();
IEventDriver& EventDriver();
ITimerDriver* TimerDriver();
IScreenDriver& ScreenDriver();
IRobotDriver& RobotDriver();
// Whether they are made now: a native callback that comes late finds none.
bool DriversExist();
// Ends the back-end once no form is left, at library exit, with the layer's
// event loop, clock and robot; all come back fresh when next asked for.
void ShutdownDrivers();

} // namespace vcl
