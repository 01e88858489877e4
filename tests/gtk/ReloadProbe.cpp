// A host that knows nothing of GTK: it loads a copy of the library with the
// GTK module beside it, shows the dialog played by a script, unloads the
// library, and does it all again. The module pulls libgtk-3 in, which cannot
// be unloaded and loaded again in one process: the module must stay loaded,
// and the library loaded again must find it working.
//   zemtar-gtk-reload-probe ZEMTAR.so ZEMTAR-gtk.so ROUNDS
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "zemtar/ZemtarExports.h"

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "zemtar-gtk-reload-probe: %s\n", why.c_str());
    return 1;
}

bool Loaded(const std::string& file)
{
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: zemtar-gtk-reload-probe ZEMTAR.so ZEMTAR-gtk.so ROUNDS");
    const char* display = std::getenv("ZEMTAR_TEST_DISPLAY");
    if (!display || !*display) {
        std::printf("no display for the GTK tests (ZEMTAR_TEST_DISPLAY is not set)\n");
        return 0;
    }
    setenv("DISPLAY", display, 1);
    setenv("ZEMTAR_BACKEND", "gtk", 1);
    zemtar_test::TTempDir dir;
    const std::string library = dir.Copy(argv[1], "ZEMTAR.so").string();
    const std::string module = dir.Copy(argv[2], "ZEMTAR-gtk.so").string();
    if (Loaded("libgtk-3.so.0"))
        return Fail("GTK is loaded before the library is");

    const int rounds = std::atoi(argv[3]);
    for (int round = 0; round < rounds; ++round) {
        TZemtarLibrary lib;
        if (std::string error; !lib.Load(library, error))
            return Fail(error);
        lib.AutoOpen(0);
        lib.ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
        if (lib.ScriptStart("expect focus WidthBox\nclick BtnExit\n", "reload", nullptr, nullptr) != 0)
            return Fail(lib.ScriptError());
        const int result = lib.Dlg(0);
        if (lib.ScriptFinish() != 0)
            return Fail("round " + std::to_string(round) + ": " + lib.ScriptError());
        if (result != ZemtarResultExit)
            return Fail("round " + std::to_string(round) + ": the dialog ended with " + std::to_string(result));
        if (!Loaded("libgtk-3.so.0"))
            return Fail("the dialog did not show on GTK");
        lib.AutoRemove();
        lib.Dispatch();
        lib.Wep(0);
        lib.Unload();
        if (Loaded(library))
            return Fail("the library stayed loaded");
        if (!Loaded(module))
            return Fail("the GTK module was unloaded with the library");
    }
    std::printf("%d rounds\n", rounds);
    return 0;
}
