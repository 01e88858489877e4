#include "platform/LibraryUnload.h"

namespace platform {
namespace {

void (*unloadHandler)() = nullptr;

// Unloading without WEP still destroys what is left. The handler's pointer is
// set before this destructor can run and has none of its own, so it does not
// matter which static objects have gone before this one.
struct TExitGuard {
    ~TExitGuard()
    {
        if (!unloadHandler)
            return;
        try {
            unloadHandler();
        } catch (...) {
        }
    }
} exitGuard;

} // namespace

void SetLibraryUnloadHandler(void (*handler)()) { unloadHandler = handler; }

} // namespace platform
