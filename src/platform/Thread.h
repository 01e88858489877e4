#pragma once
// Which thread is running: the library belongs to one, and refuses the rest.
#include <cstdint>

namespace platform {

// A number for the calling thread, never 0, the same for as long as the
// thread runs. The system's own, so that the Windows DLL needs no threads
// runtime of the compiler's.
std::uintptr_t CurrentThreadId();

} // namespace platform
