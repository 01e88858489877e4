// Links the native Windows back-end in as the one that serves the layer.
#include "vcl/win32/Win32Backend.h"

namespace vcl {

TBackend MakeBackend()
{
    // The windows go last: our window classes end with them.
    return {std::make_unique<win32::TWin32WindowDriver>(), std::make_unique<win32::TWin32EventDriver>(),
            std::make_unique<win32::TWin32TimerDriver>(), std::make_unique<win32::TWin32ScreenDriver>(),
            win32::MakeRobot()};
}

win32::TWin32WindowDriver& win32::Windows() { return static_cast<TWin32WindowDriver&>(WindowDriver()); }
win32::TWin32EventDriver& win32::Events() { return static_cast<TWin32EventDriver&>(EventDriver()); }

} // namespace vcl
