// The host's window that a modal showing stays over, found by its X11 id: a
// window of the host's own GTK, or one of another toolkit's or process's
// (GDK then wraps it as a foreign window). Kept apart from the forms' code,
// whose names Xlib's macros would break.
#include "vcl/gtk/GtkBackend.h"

#include <gdk/gdkx.h>

namespace vcl::gtk {

GdkWindow* HostGdkWindow(GtkWidget* on, std::uintptr_t id)
{
    GdkDisplay* display = gtk_widget_get_display(on);
    if (id == 0 || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    // A window that does not exist (any more) gives none: the lookup is
    // checked under GDK's error trap.
    return gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(id));
}

void SetForeignOwner(GtkWidget* window, GdkWindow* owner)
{
    // Straight on the server: GDK's own call cannot take the hint away again.
    GdkWindow* own = gtk_widget_get_window(window);
    if (!own || !GDK_IS_X11_WINDOW(own))
        return;
    Display* x = GDK_WINDOW_XDISPLAY(own);
    if (owner)
        XSetTransientForHint(x, GDK_WINDOW_XID(own), GDK_WINDOW_XID(owner));
    else
        XDeleteProperty(x, GDK_WINDOW_XID(own), XInternAtom(x, "WM_TRANSIENT_FOR", False));
}

} // namespace vcl::gtk
