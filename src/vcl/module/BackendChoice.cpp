// Which back-end serves the Linux library: the GTK module beside the library
// when a display can be opened, the headless one otherwise. The choice is
// made on first use and holds until the drivers are shut down at library
// exit; the module then stays loaded (libgtk-3 cannot be loaded twice in a
// process), and the next start chooses again.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ModuleFile.h"
#include "vcl/headless/HeadlessBackend.h"
#include "vcl/module/ModuleBackend.h"

namespace vcl {

namespace {

const char kModuleName[] = "ZEMTAR-gtk.so";

enum class TChoice { None, Headless, Module };
TChoice choice = TChoice::None;
module::TModuleBackend* moduleBackend = nullptr;
void* moduleHandle = nullptr;

std::string ModulePath()
{
    std::string self = platform::ModuleFileName();
    auto slash = self.find_last_of('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + kModuleName;
}

bool Set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// The native back-end of the module, or null with the reason.
INativeBackend* OpenModule(module::TModuleBackend& host, std::string& why)
{
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    const std::string path = ModulePath();
    moduleHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!moduleHandle) {
        const char* e = dlerror();
        why = e ? e : ("cannot load " + path);
        return nullptr;
    }
    auto open = reinterpret_cast<TBackendModuleOpen>(dlsym(moduleHandle, ZEMTAR_BACKEND_MODULE_ENTRY));
    INativeBackend* native = nullptr;
    if (!open) {
        why = path + " has no entry " ZEMTAR_BACKEND_MODULE_ENTRY;
    } else {
        const TBackendModuleCheck check;
        try {
            native = open(&check, &host, &why);
        } catch (...) {
            native = nullptr;
            why = "the module failed to start";
        }
    }
    if (!native) {
        // Built with nodelete, the module stays loaded all the same.
        dlclose(moduleHandle);
        moduleHandle = nullptr;
    }
    return native;
}

void Choose()
{
    if (choice != TChoice::None)
        return;
    choice = TChoice::Headless;
    const char* wanted = std::getenv("ZEMTAR_BACKEND");
    if (wanted && std::strcmp(wanted, "headless") == 0)
        return;
    // Only a user who asks for GTK by name hears why it is not there.
    const bool required = wanted && std::strcmp(wanted, "gtk") == 0;
    auto* host = new module::TModuleBackend;
    std::string why;
    if (INativeBackend* native = OpenModule(*host, why)) {
        host->SetNative(native);
        moduleBackend = host;
        choice = TChoice::Module;
        return;
    }
    delete host;
    if (required)
        std::fprintf(stderr, "ZEMTAR: the GTK back-end is not available: %s\n", why.c_str());
}

} // namespace

IWindowDriver& WindowDriver()
{
    Choose();
    return choice == TChoice::Module ? static_cast<IWindowDriver&>(*moduleBackend) : headless::Backend();
}

IMessageDriver& MessageDriver()
{
    Choose();
    return choice == TChoice::Module ? static_cast<IMessageDriver&>(*moduleBackend) : headless::Backend();
}

ITimerDriver& TimerDriver()
{
    Choose();
    return choice == TChoice::Module ? static_cast<ITimerDriver&>(*moduleBackend) : headless::Backend();
}

IScreenDriver& ScreenDriver()
{
    Choose();
    return choice == TChoice::Module ? static_cast<IScreenDriver&>(*moduleBackend) : headless::Backend();
}

IRobot& Robot()
{
    Choose();
    return choice == TChoice::Module ? static_cast<IRobot&>(*moduleBackend) : headless::Backend();
}

void ShutdownDrivers()
{
    headless::DestroyBackend();
    delete moduleBackend;
    moduleBackend = nullptr;
    if (moduleHandle)
        dlclose(moduleHandle);
    moduleHandle = nullptr;
    choice = TChoice::None;
}

} // namespace vcl
