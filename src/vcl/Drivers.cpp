// Where the drivers live: the back-end's, made by its factory, and the
// layer's event loop, clock and robot over them, all made together on first
// use and ended together by the library's exit, after the last form.
#include "vcl/Driver.h"

#include "vcl/EventLoop.h"
#include "vcl/Robot.h"
#include "vcl/VirtualClock.h"

namespace vcl {

namespace {

// The layer's parts end before the back-end's: the clock stops the native
// timers it holds.
struct TDrivers {
    TBackend Backend = MakeBackend();
    TEventLoop Loop;
    TVirtualClock Clock;
    TRobot Robot;
};

// Not a static object, whose end would come in no known order.
TDrivers* theDrivers = nullptr;

TDrivers& Drivers()
{
    if (!theDrivers)
        theDrivers = new TDrivers;
    return *theDrivers;
}

} // namespace

IWindowDriver& WindowDriver() { return *Drivers().Backend.Windows; }
IEventDriver& EventDriver() { return *Drivers().Backend.Events; }
ITimerDriver* TimerDriver() { return Drivers().Backend.Timers.get(); }
IScreenDriver& ScreenDriver() { return *Drivers().Backend.Screen; }
IRobotDriver& RobotDriver() { return *Drivers().Backend.Robot; }
TEventLoop& EventLoop() { return Drivers().Loop; }
TVirtualClock& Clock() { return Drivers().Clock; }
TRobot& Robot() { return Drivers().Robot; }
bool DriversExist() { return theDrivers != nullptr; }

void ShutdownDrivers()
{
    // Still reachable while its parts end.
    delete theDrivers;
    theDrivers = nullptr;
}

} // namespace vcl
