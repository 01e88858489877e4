#pragma once
// Where the library itself was loaded from. The settings and help files live
// beside it, so this must name the library's own module, never the host's.
#include <string>

namespace platform {

// Full file name of the module that this code is linked into, as it was
// loaded; empty when the system cannot tell.
std::string ModuleFileName();

} // namespace platform
