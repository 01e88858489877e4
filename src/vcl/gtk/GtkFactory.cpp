// The module's entry: it starts GTK where this thread may own its main
// context and a display opens, and hands the layer this back-end's drivers.
// The look our windows share is set here once for the process.
#include <cstdlib>
#include <optional>
#include <string>

#include "vcl/gtk/GtkBackend.h"

namespace vcl::gtk {

namespace {

// How long an X server may take to answer a new connection.
constexpr int kDisplayAnswerMs = 2000;

// Our windows are named, so that these rules reach no widget of the host's.
// The controls keep their designed sizes: a theme's minimum sizes and
// padding would otherwise make them larger than the layer has them.
const char kStyle[] = R"(
window#ZemtarForm * { transition: none; -gtk-icon-effect: none; }
window#ZemtarForm button { min-height: 0; min-width: 0; padding: 0; border-width: 1px; }
window#ZemtarForm button.default { border-color: #1c1c1c; }
window#ZemtarForm checkbutton { padding: 0; min-height: 0; }
window#ZemtarForm checkbutton check { min-height: 11px; min-width: 11px; margin: 0 3px 0 1px; }
window#ZemtarForm combobox button { min-height: 0; padding: 0 2px; }
window#ZemtarForm combobox arrow { min-height: 0; min-width: 12px; }
window#ZemtarForm notebook > header { padding: 0; margin: 0; }
window#ZemtarForm notebook > header > tabs { margin: 0; padding: 0; }
window#ZemtarForm notebook > header > tabs > tab { min-height: 0; min-width: 0; padding: 1px 2px; margin: 0; border-width: 0; }
window#ZemtarHint { background-color: #ffffe1; border: 1px solid #000000; }
window#ZemtarHint label { color: #000000; padding: 1px 3px; }
)";

// GTK's own theme draws a check box's mark and a list's arrow from SVG
// pictures, and recolours them through the SVG loader, which brings librsvg
// and its libraries into the host at the first showing (some 9 MB). GTK
// holds both pictures as PNGs too, which it recolours by itself. (A
// fallback of image() would load the SVG all the same.)
const char kAdwaitaPictures[] = R"(
window#ZemtarForm checkbutton check:checked {
  -gtk-icon-source: -gtk-recolor(url("resource:///org/gtk/libgtk/theme/Adwaita/assets/check-symbolic.symbolic.png"));
}
window#ZemtarForm combobox arrow {
  -gtk-icon-source: -gtk-recolor(url("resource:///org/gtk/libgtk/icons/16x16/status/pan-down-symbolic.symbolic.png"));
  -gtk-icon-transform: scale(0.85);
}
)";

bool AdwaitaTheme(GdkScreen* screen)
{
    gchar* name = nullptr;
    g_object_get(gtk_settings_get_for_screen(screen), "gtk-theme-name", &name, nullptr);
    const bool adwaita = !name || g_str_has_prefix(name, "Adwaita");
    g_free(name);
    return adwaita;
}

void LoadStyle()
{
    static GtkCssProvider* provider = nullptr;
    GdkScreen* screen = gdk_screen_get_default();
    if (provider || !screen)
        return;
    // Kept for the process: the module is never unloaded.
    provider = gtk_css_provider_new();
    std::string style = kStyle;
    if (AdwaitaTheme(screen))
        style += kAdwaitaPictures;
    gtk_css_provider_load_from_data(provider, style.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

} // namespace

IBackendHost* theHost = nullptr;
TGtkWindowDriver* theWindows = nullptr;
TGtkRobot* theRobot = nullptr;

IBackendHost& Host() { return *theHost; }
TGtkWindowDriver& Windows() { return *theWindows; }
TGtkRobot& GtkRobot() { return *theRobot; }
bool BackendExists() { return theWindows != nullptr && theHost != nullptr; }

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
THostLockReleased::THostLockReleased() { gdk_threads_leave(); }
THostLockReleased::~THostLockReleased() { gdk_threads_enter(); }
G_GNUC_END_IGNORE_DEPRECATIONS

} // namespace vcl::gtk

// What the library reads before it calls the entry below.
extern "C" __attribute__((visibility("default"))) const vcl::TBackendModuleCheck zemtar_backend_module_check{};

extern "C" __attribute__((visibility("default"))) bool zemtar_backend_module_open(const vcl::TBackendModuleCheck* check,
                                                                                  vcl::IBackendHost* host,
                                                                                  vcl::TBackend* backend,
                                                                                  std::string* why)
{
    using namespace vcl::gtk;
    auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!check)
        return fail("ZEMTAR-gtk.so belongs to another build of the library");
    if (const std::string differs = vcl::BackendModuleMismatch(*check); !differs.empty())
        return fail("ZEMTAR-gtk.so belongs to another build of the library: " + differs);
    if (!host || !backend)
        return fail("ZEMTAR-gtk.so was opened without a library to serve");
    if (BackendExists())
        return fail("the GTK back-end is already in use");
    // GTK belongs to the thread that owns the main context; a library called
    // on another thread must leave it alone.
    if (!g_main_context_acquire(nullptr))
        return fail("this thread cannot own GTK's main context");
    g_main_context_release(nullptr);
    if (!gdk_display_get_default()) {
        // A server that takes the connection and never answers would hold
        // the host in GTK's start for good: it gets the first request alone,
        // and a bounded wait.
        const char* x11 = std::getenv("DISPLAY");
        const bool wayland = std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY");
        std::optional<TXServerProbe> probe;
        if (x11 && *x11)
            probe.emplace(x11, kDisplayAnswerMs);
        if (probe && !probe->Answered()) {
            if (!wayland)
                return fail(probe->Why());
            gdk_set_allowed_backends("wayland");
        } else {
            // Automation plays the user through XTEST, so X comes first.
            gdk_set_allowed_backends("x11,*");
        }
        KeepHostXHandlers();
        const bool opened = gtk_init_check(nullptr, nullptr);
        ChainXHandlers();
        if (!opened)
            return fail("GTK cannot open the display");
    }
    if (DisplayLost())
        return fail("the connection to the display was lost");
    LoadStyle();
    theHost = host;
    *backend = vcl::TBackend{std::make_unique<TGtkWindowDriver>(), std::make_unique<TGtkEventDriver>(),
                             std::make_unique<TGtkTimerDriver>(), std::make_unique<TGtkScreenDriver>(),
                             std::make_unique<TGtkRobot>()};
    return true;
}
