#pragma once
// The back-end interfaces, one small interface per role. A back-end is chosen
// at link time: it defines the four factory functions at the bottom.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vcl {

class TControl;
class TForm;

// What changed on a control, so that a peer can update only that.
enum class TProp {
    Bounds, Caption, Visible, Enabled, Checked, Items, ItemIndex, Font, Hint,
    Cursor, Glyph, Focus, Tabs, TabIndex, PageIndex, Default, ShowHint, Active,
};

// The back-end's view of one control: made with its form's window, told of
// every property change, destroyed with the window.
class IControlPeer {
public:
    virtual ~IControlPeer() = default;
    virtual void Changed(TProp what) = 0;
    virtual std::uintptr_t Handle() const = 0;
};

class IWindowDriver {
public:
    virtual ~IWindowDriver() = default;
    virtual std::unique_ptr<IControlPeer> CreatePeer(TControl& control) = 0;
    // Outer size minus client size of a dialog-framed window with a caption.
    virtual int FrameWidth() const = 0;
    virtual int FrameHeight() const = 0;
    // Shows the hint of a control where the mouse rests, or hides it (null).
    virtual void ShowHintFor(TControl* control, const std::string& text) = 0;
};

// Where the user's input comes from while a modal loop waits: automation plays
// one step per call. False means no more input will ever come.
class IUserInputSource {
public:
    virtual ~IUserInputSource() = default;
    virtual bool PlayNext() = 0;
    // The input ran out while this form waited for it.
    virtual void EndedWhileWaiting(TForm& form) {}
};

class IMessageDriver {
public:
    virtual ~IMessageDriver() = default;
    virtual void Post(std::function<void()> message) = 0;
    // Delivers every posted message, those posted meanwhile included.
    virtual void DispatchMessages() = 0;
    // Runs until done() holds; false when input ran out first.
    virtual bool RunModalLoop(TForm& form, const std::function<bool()>& done) = 0;
    virtual void SetUserInputSource(IUserInputSource* source) = 0;
    // Whether the calling thread may use the back-end: a toolkit whose main
    // loop another thread owns refuses every other.
    virtual bool UsableHere() { return true; }
};

class ITimerDriver {
public:
    virtual ~ITimerDriver() = default;
    // A periodic timer, as the platform's timers are; returns its id (never 0).
    virtual int SetTimer(unsigned intervalMs, std::function<void()> onTimer) = 0;
    virtual void KillTimer(int id) = 0;
    virtual std::uint64_t NowMs() const = 0;
};

class IScreenDriver {
public:
    virtual ~IScreenDriver() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

IWindowDriver& WindowDriver();
// Ends the back-end once no form is left, at library exit; the drivers come
// back fresh when next asked for.
void ShutdownDrivers();
IMessageDriver& MessageDriver();
ITimerDriver& TimerDriver();
IScreenDriver& ScreenDriver();

} // namespace vcl
