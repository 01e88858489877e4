// The DLL's own default terminate handler. The runtime is linked into the
// DLL, and its handler of this name demangles the exception's type, which
// brings the demangler and MinGW's printf along (about 77 KB of a 500 KB
// DLL). Defined here, the name is resolved before the runtime's archive is
// searched, so that member is never linked (build/win32 map file: no
// vterminate.o, no cp-demangle.o). The message is the same but for the
// type's mangled name. No exception leaves the library, so only a fault
// inside it, such as a throw out of a destructor, ever gets here.
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    static bool terminating = false;
    if (terminating) {
        std::fputs("terminate called recursively\n", stderr);
        std::abort();
    }
    terminating = true;
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        std::fputs("terminate called after throwing an instance of '", stderr);
        std::fputs(type->name(), stderr);
        std::fputs("'\n", stderr);
        try {
            throw;
        } catch (const std::exception& e) {
            std::fputs("  what():  ", stderr);
            std::fputs(e.what(), stderr);
            std::fputs("\n", stderr);
        } catch (...) {
        }
    } else {
        std::fputs("terminate called without an active exception\n", stderr);
    }
    std::abort();
}

} // namespace __gnu_cxx
