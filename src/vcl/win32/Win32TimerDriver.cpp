// The platform's timers, for a person's session: thread timers whose expiry
// the layer's clock hears of.
#include "vcl/VirtualClock.h"
#include "vcl/win32/Win32Backend.h"

namespace vcl::win32 {

namespace {

VOID CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    if (DriversExist())
        Clock().NativeTimerFired(id);
}

} // namespace

std::uintptr_t TWin32TimerDriver::StartTimer(unsigned intervalMs)
{
    return ::SetTimer(nullptr, 0, intervalMs, &TimerProc);
}

void TWin32TimerDriver::StopTimer(std::uintptr_t nativeId) { ::KillTimer(nullptr, nativeId); }

} // namespace vcl::win32
