// The layer's event loop over the back-end's native input.
#include "vcl/EventLoop.h"

#include <cstdint>
#include <memory>

#include "vcl/Driver.h"
#include "vcl/Forms.h"

namespace vcl {

namespace {

// A pump delivers what waits, not what keeps coming: a host whose idle work
// always stays pending (an office's does) would otherwise never get its
// thread back. At most this many native events and posted messages, or this
// long where the back-end has a clock.
constexpr int kPumpBudget = 1000;
constexpr std::uint64_t kPumpMs = 100;

// Counts a pump's deliveries against its budget.
class TPumpBudget {
public:
    TPumpBudget() : clock_(TimerDriver()), start_(clock_ ? clock_->NowMs() : 0) {}
    bool Spent()
    {
        if (++count_ > kPumpBudget)
            return true;
        return clock_ && count_ % 16 == 0 && clock_->NowMs() - start_ >= kPumpMs;
    }

private:
    ITimerDriver* clock_;
    std::uint64_t start_;
    int count_ = 0;
};

} // namespace

void TEventLoop::Post(std::function<void()> message)
{
    posted_.push_back(std::move(message));
    EventDriver().Wake();
}

bool TEventLoop::RunPosted()
{
    if (posted_.empty())
        return false;
    auto m = std::move(posted_.front());
    posted_.pop_front();
    // What a message raises goes to the error box, as a user's input would.
    if (ApplicationExists())
        Application().Guard(m);
    return true;
}

void TEventLoop::Pump()
{
    IEventDriver& native = EventDriver();
    TPumpBudget budget;
    while (!budget.Spent() && native.HandleNext() == TNativeEvent::Handled) {}
    while (!budget.Spent() && RunPosted()) {}
}

void TEventLoop::DispatchMessages()
{
    if (dispatching_)
        return;
    dispatching_ = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{dispatching_};
    Pump();
}

bool TEventLoop::RunModalLoop(TForm& form, const std::function<bool()>& done)
{
    IEventDriver& native = EventDriver();
    // The host's own windows take no input while the dialog runs.
    const std::unique_ptr<IModalScope> modal = native.BeginModal(form);
    Pump();
    // Native events that never run out still leave a script its turn.
    int handled = 0;
    while (!done()) {
        switch (native.HandleNext()) {
        case TNativeEvent::Quit:
            return false;
        case TNativeEvent::Handled:
            if (++handled < kPumpBudget)
                continue;
            break;
        case TNativeEvent::None:
            break;
        }
        handled = 0;
        if (source_) {
            // Once the input has run out every waiting loop ends, nested ones first.
            if (inputEnded_ || !source_->PlayNext()) {
                if (!inputEnded_)
                    source_->EndedWhileWaiting(form);
                inputEnded_ = true;
                return false;
            }
            while (RunPosted()) {}
            continue;
        }
        // Without a script a person's input comes, or none ever will.
        if (!native.Wait(IEventDriver::kForever)) {
            inputEnded_ = true;
            return false;
        }
    }
    return true;
}

void TEventLoop::SetUserInputSource(IUserInputSource* source)
{
    source_ = source;
    inputEnded_ = false;
}

void TEventLoop::Reset()
{
    posted_.clear();
    source_ = nullptr;
    inputEnded_ = false;
}

} // namespace vcl
