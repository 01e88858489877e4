#pragma once
// The layer's timers and the time they follow. While a script plays the user,
// or where the back-end has no clock of its own, time is virtual: it passes
// only when automation says, and timers run in the order they come due. A
// person's timers are the platform's (ITimerDriver).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace vcl {

class TVirtualClock {
public:
    TVirtualClock() = default;
    ~TVirtualClock();
    TVirtualClock(const TVirtualClock&) = delete;
    TVirtualClock& operator=(const TVirtualClock&) = delete;

    // A periodic timer, as the platform's timers are; returns its id (never 0).
    // A handler may kill or replace its own timer.
    int SetTimer(unsigned intervalMs, std::function<void()> onTimer);
    void KillTimer(int id);
    std::uint64_t NowMs() const;
    // Time passes: timers run and posted messages are delivered. On the
    // platform's clock this waits for real, delivering input meanwhile.
    void Advance(unsigned ms);
    // The back-end's native timer went off.
    void NativeTimerFired(std::uintptr_t nativeId);

    std::size_t ActiveTimers() const { return timers_.size(); }
    // Forgets every timer and starts the virtual time again, for tests.
    void Reset();

private:
    struct TTimer {
        bool Virtual = true;
        std::uintptr_t NativeId = 0;
        unsigned Interval = 0;
        std::uint64_t Due = 0;
        std::function<void()> OnTimer;
    };
    bool IsVirtual() const;
    void StopNative();

    std::map<int, TTimer> timers_;
    int nextTimer_ = 1;
    std::uint64_t now_ = 0;
};

// Made with the back-end's drivers on first use; ShutdownDrivers ends it
// before them.
TVirtualClock& Clock();

} // namespace vcl
