#pragma once
// What runs when the library is unloaded while the host never called its exit.

namespace platform {

// The handler runs once as the library is unloaded: on Windows when it is
// freed (not at process exit, where the loader's lock forbids the rest and
// the process takes everything with it), elsewhere when its static objects
// are destroyed. It must touch no object that has a destructor of its own.
// Whatever it throws is dropped.
void SetLibraryUnloadHandler(void (*handler)());

} // namespace platform
