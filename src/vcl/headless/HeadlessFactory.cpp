// Links the headless back-end in as the one that serves the layer.
#include "vcl/headless/HeadlessBackend.h"

namespace vcl {

IWindowDriver& WindowDriver() { return headless::Backend(); }
IMessageDriver& MessageDriver() { return headless::Backend(); }
ITimerDriver& TimerDriver() { return headless::Backend(); }
IScreenDriver& ScreenDriver() { return headless::Backend(); }
IRobot& Robot() { return headless::Backend(); }
void ShutdownDrivers() { headless::DestroyBackend(); }

} // namespace vcl
