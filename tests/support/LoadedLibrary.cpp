#include "support/LoadedLibrary.h"

#include <stdexcept>
#include <string>
#include <type_traits>

namespace zemtar_test {

void TLoadedLibrary::Open(const fs::path& file, unsigned extras)
{
    if (std::string error; !Load(file.string(), error)) {
        // A constructor that throws runs no destructor of its own, so Close would not come to
        // unload this.
        if (Handle)
            Unload();
        throw std::runtime_error(error);
    }
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(Symbol(name));
        if (!fn) {
            Unload();
            throw std::runtime_error(file.string() + " does not export " + name);
        }
    };
    if (extras & kFormState)
        bind(FormState, "zemtar_form_state");
    if (extras & kFaultInjection)
        bind(FailNextForm, "zemtar_fail_next_form");
}

void TLoadedLibrary::Close()
{
    // TLibraryCopy's destructor closes first, then the base's comes here again.
    if (!Handle)
        return;
    AutoRemove();
    Dispatch();
    Wep(0);
    Unload();
}

void* TLoadedLibrary::Symbol(const char* name) const
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(Handle, name));
#else
    return dlsym(Handle, name);
#endif
}

#if !defined(_WIN32)
bool ModuleLoaded(const fs::path& dir)
{
    void* h = dlopen((dir / "ZEMTAR-gtk.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}
#endif

} // namespace zemtar_test
