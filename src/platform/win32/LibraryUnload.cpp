#include "platform/LibraryUnload.h"

#include <windows.h>

namespace {

void (*unloadHandler)() = nullptr;

} // namespace

namespace platform {

// This file is linked because the exports set the handler, and so brings the
// DLL its entry point.
void SetLibraryUnloadHandler(void (*handler)()) { unloadHandler = handler; }

} // namespace platform

// The loader calls this with its lock held. Freeing the library runs the exit
// that WEP would have run; at process exit nothing is touched, since the
// process takes everything with it and the loader forbids the rest.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr && unloadHandler) {
        try {
            unloadHandler();
        } catch (...) {
        }
    }
    return TRUE;
}
