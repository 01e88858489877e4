/*
 * Numbers the calling thread by its pthread handle, cast to an integer.
 */
#include "platform/Thread.h"

#include <pthread.h>

namespace platform {

std::uintptr_t CurrentThreadId() { return static_cast<std::uintptr_t>(pthread_self()); }

} // namespace platform
