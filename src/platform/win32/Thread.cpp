/*
 * Numbers the calling thread by its Windows id, widened from DWORD.
 */
#include "platform/Thread.h"

#include <windows.h>

namespace platform {

std::uintptr_t CurrentThreadId() { return GetCurrentThreadId(); }

} // namespace platform
