// Links the native Windows back-end in as the one that serves the layer.
#include "vcl/win32/Win32Backend.h"

namespace vcl {

IWindowDriver& WindowDriver() { return win32::Backend(); }
IMessageDriver& MessageDriver() { return win32::Backend(); }
ITimerDriver& TimerDriver() { return win32::Backend(); }
IScreenDriver& ScreenDriver() { return win32::Backend(); }
IRobot& Robot() { return win32::Backend(); }
void ShutdownDrivers() { win32::DestroyBackend(); }

} // namespace vcl
