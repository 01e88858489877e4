// A host that runs another major version of GTK (this file is built against
// GTK 4, and against GTK 2 where it is installed): its window presented, it
// loads a copy of the library from a timer of its loop, as an office loads an
// add-in, and plays a session. GTK 3 cannot share the process with it, so the
// library must leave GTK 3 unloaded and serve headless, silently unless GTK
// is asked for by name.
//   zemtar-gtk4-host ZEMTAR.so ZEMTAR-gtk.so     (zemtar-gtk2-host likewise)
#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/ErrorOutput.h"
#include "support/LoadedLibrary.h"
#include "zemtar/Zemtar.h"

namespace {

struct THost {
    const char* Library;
    const char* Module;
    GMainLoop* Loop;
    std::string Faults;
};

bool Loaded(const char* file)
{
    void* h = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

// One load of the library, with ZEMTAR_BACKEND as given (null: unset).
void Session(THost& host, const char* backend)
{
    const std::string what = std::string("ZEMTAR_BACKEND=") + (backend ? backend : "(unset)") + ": ";
    if (backend)
        setenv("ZEMTAR_BACKEND", backend, 1);
    else
        unsetenv("ZEMTAR_BACKEND");
    zemtar_test::TLibraryCopy lib(host.Library, zemtar_test::kHostEntries, {host.Module});
    const std::string said = zemtar_test::ErrorOutputOf([&] { lib.AutoOpen(0); });
    const std::string other = "GTK " + std::to_string(GTK_MAJOR_VERSION) + " is loaded in this process";
    if (backend && said.find(other) == std::string::npos)
        host.Faults += what + "the library did not say why GTK is not there: \"" + said + "\"\n";
    if (!backend && !said.empty())
        host.Faults += what + "the library said \"" + said + "\"\n";
    lib.ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0);
    if (lib.ScriptStart("expect focus WidthBox\nclick WidthBtn\nspin NumSB3 up\nexpect NumText.caption \"3.82\"\n"
                        "click NumSetBtn\nclick BtnExit\n",
                        "foreign", nullptr, nullptr) != 0)
        host.Faults += what + lib.ScriptError() + "\n";
    const int result = lib.Dlg(0);
    if (lib.ScriptFinish() != 0)
        host.Faults += what + lib.ScriptError() + "\n";
    if (result != ZemtarResultExit)
        host.Faults += what + "the dialog ended with " + std::to_string(result) + "\n";
    if (Loaded("libgtk-3.so.0"))
        host.Faults += what + "GTK 3 was loaded\n";
}

gboolean OnTimer(gpointer data)
{
    auto& host = *static_cast<THost*>(data);
    try {
        Session(host, "gtk");
        Session(host, nullptr);
    } catch (const std::exception& e) {
        host.Faults += e.what() + std::string("\n");
    }
    g_main_loop_quit(host.Loop);
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ZEMTAR.so ZEMTAR-gtk.so\n", argv[0]);
        return 2;
    }
    const char* display = std::getenv("ZEMTAR_TEST_DISPLAY");
    if (!display || !*display) {
        std::printf("no display for the GTK tests (ZEMTAR_TEST_DISPLAY is not set)\n");
        return 0;
    }
    setenv("DISPLAY", display, 1);
    unsetenv("WAYLAND_DISPLAY");
#if GTK_MAJOR_VERSION >= 4
    if (!gtk_init_check()) {
#else
    if (!gtk_init_check(&argc, &argv)) {
#endif
        std::fprintf(stderr, "GTK %d cannot open %s\n", GTK_MAJOR_VERSION, display);
        return 1;
    }
#if GTK_MAJOR_VERSION >= 4
    GtkWidget* window = gtk_window_new();
#else
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(window);
#endif
    gtk_window_set_title(GTK_WINDOW(window), "Host");
    gtk_window_present(GTK_WINDOW(window));
    THost host{argv[1], argv[2], g_main_loop_new(nullptr, FALSE), {}};
    g_timeout_add(200, &OnTimer, &host);
    g_main_loop_run(host.Loop);
    g_main_loop_unref(host.Loop);
#if GTK_MAJOR_VERSION >= 4
    gtk_window_destroy(GTK_WINDOW(window));
#else
    gtk_widget_destroy(window);
#endif
    if (!host.Faults.empty()) {
        std::fprintf(stderr, "%s", host.Faults.c_str());
        return 1;
    }
    std::printf("GTK %d host: the library served headless\n", GTK_MAJOR_VERSION);
    return 0;
}
