// Links the headless back-end in as the one that serves the layer. It has no
// clock of its own: its time is the layer's virtual one only.
#include "vcl/EventLoop.h"
#include "vcl/VirtualClock.h"
#include "vcl/headless/HeadlessBackend.h"

namespace vcl {

TBackend MakeBackend()
{
    return {std::make_unique<headless::THeadlessWindowDriver>(), std::make_unique<headless::THeadlessEventDriver>(),
            nullptr, std::make_unique<headless::THeadlessScreenDriver>(), headless::MakeRobot()};
}

void headless::Reset()
{
    EventLoop().Reset();
    Clock().Reset();
    Robot().Reset();
    static_cast<THeadlessWindowDriver&>(WindowDriver()).HintText.clear();
}

} // namespace vcl
