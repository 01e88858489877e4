#pragma once
// The layer's event loop: the messages posted to it, the modal loop and where
// the user's input comes from. A back-end only pumps and waits for its native
// input and wakes a waiting loop (IEventDriver); every rule is here, the same
// on each back-end.
#include <cstddef>
#include <deque>
#include <functional>

namespace vcl {

class TForm;

// Where the user's input comes from while a modal loop waits: automation plays
// one step per call. False means no more input will ever come.
class IUserInputSource {
public:
    virtual ~IUserInputSource() = default;
    virtual bool PlayNext() = 0;
    // The input ran out while this form waited for it.
    virtual void EndedWhileWaiting(TForm& form) {}
};

class TEventLoop {
public:
    void Post(std::function<void()> message);
    // Delivers the native input that waits and every posted message, those
    // posted meanwhile included, up to a bound of deliveries and time, so that
    // input that never runs out still ends it; does nothing when called from
    // inside itself.
    void DispatchMessages();
    // The same, also from inside a delivery: what a user's action caused is
    // delivered before the action counts as done.
    void Pump();
    // Runs the oldest posted message, if any; a back-end calls it when its
    // wake-up arrives. True when one ran.
    bool RunPosted();
    // Runs until done() holds; false when input ran out first.
    bool RunModalLoop(TForm& form, const std::function<bool()>& done);

    void SetUserInputSource(IUserInputSource* source);
    // A script plays the user: time passes only when it says so, and no
    // window takes the display's foreground.
    bool Automated() const { return source_ != nullptr; }
    // Every waiting loop has ended for want of input.
    bool InputEnded() const { return inputEnded_; }

    // Forgets posted messages and the input source, for a fresh start in tests.
    void Reset();

private:
    std::deque<std::function<void()>> posted_;
    IUserInputSource* source_ = nullptr;
    bool inputEnded_ = false;
    bool dispatching_ = false;
};

// Made with the back-end's drivers on first use; ShutdownDrivers ends it.
TEventLoop& EventLoop();

} // namespace vcl
