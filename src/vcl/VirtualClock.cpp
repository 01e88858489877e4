// Timers of the layer: virtual ones run here as time is advanced, native ones
// when the back-end reports that the platform's timer went off.
#include "vcl/VirtualClock.h"

#include <algorithm>

#include "vcl/Driver.h"
#include "vcl/EventLoop.h"
#include "vcl/Forms.h"

namespace vcl {

namespace {

// The handler may kill or replace its own timer: it runs from a copy. What it
// raises goes to the error box, as a user's input would.
void Fire(const std::function<void()>& onTimer)
{
    auto fire = onTimer;
    if (ApplicationExists())
        Application().Guard(fire);
}

} // namespace

TVirtualClock::~TVirtualClock() { StopNative(); }

bool TVirtualClock::IsVirtual() const { return !TimerDriver() || EventLoop().Automated(); }

int TVirtualClock::SetTimer(unsigned intervalMs, std::function<void()> onTimer)
{
    int id = nextTimer_++;
    TTimer t;
    t.Interval = std::max(1u, intervalMs);
    t.OnTimer = std::move(onTimer);
    // Under automation time passes only when the script says so.
    t.Virtual = IsVirtual();
    if (t.Virtual)
        t.Due = now_ + t.Interval;
    else
        t.NativeId = TimerDriver()->StartTimer(t.Interval);
    timers_[id] = std::move(t);
    return id;
}

void TVirtualClock::KillTimer(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    if (!it->second.Virtual)
        TimerDriver()->StopTimer(it->second.NativeId);
    timers_.erase(it);
}

std::uint64_t TVirtualClock::NowMs() const { return IsVirtual() ? now_ : TimerDriver()->NowMs(); }

void TVirtualClock::NativeTimerFired(std::uintptr_t nativeId)
{
    for (auto& [id, t] : timers_)
        if (!t.Virtual && t.NativeId == nativeId) {
            Fire(t.OnTimer);
            return;
        }
}

void TVirtualClock::Advance(unsigned ms)
{
    if (!IsVirtual()) {
        ITimerDriver& platform = *TimerDriver();
        const std::uint64_t end = platform.NowMs() + ms;
        for (std::uint64_t now = platform.NowMs(); now < end; now = platform.NowMs()) {
            EventDriver().Wait(static_cast<unsigned>(end - now));
            EventLoop().Pump();
        }
        EventLoop().Pump();
        return;
    }
    const std::uint64_t end = now_ + ms;
    for (;;) {
        // The earliest due first; of timers due at once, the oldest.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.Virtual && (next == timers_.end() || it->second.Due < next->second.Due))
                next = it;
        if (next == timers_.end() || next->second.Due > end)
            break;
        now_ = next->second.Due;
        next->second.Due += next->second.Interval;
        Fire(next->second.OnTimer);
        EventLoop().Pump();
    }
    now_ = end;
    EventLoop().Pump();
}

void TVirtualClock::StopNative()
{
    for (auto& [id, t] : timers_)
        if (!t.Virtual)
            TimerDriver()->StopTimer(t.NativeId);
}

void TVirtualClock::Reset()
{
    StopNative();
    timers_.clear();
    now_ = 0;
}

} // namespace vcl
