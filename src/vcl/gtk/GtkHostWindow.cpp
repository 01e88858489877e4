// The host's window that a modal showing stays over, found by its X11 id: a
// window of the host's own GTK, or one of another toolkit's or process's
// (GDK then wraps it as a foreign window). Kept apart from the forms' code,
// whose names Xlib's macros would break.
#include "vcl/gtk/GtkBackend.h"

#include <gdk/gdkx.h>

namespace vcl::gtk {

namespace {

// The top-level window that holds the given one: the first on the way up
// that the window manager manages (it has WM_STATE), or else the child of
// the root. A toolkit may hand over a window inside its top-level one (an
// office's Qt interface does), which no window manager keeps a dialog over.
// 0 where the window does not exist.
Window TopLevelOf(GdkDisplay* display, Window id)
{
    Display* x = gdk_x11_display_get_xdisplay(display);
    const Atom wmState = gdk_x11_get_xatom_by_name_for_display(display, "WM_STATE");
    gdk_x11_display_error_trap_push(display);
    Window at = id, found = 0;
    // Deep enough for any toolkit's nesting; a loop in a broken tree ends.
    for (int depth = 0; depth < 64 && at; ++depth) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, at, wmState, 0, 0, False, AnyPropertyType, &type, &format, &n, &left, &data) !=
            Success)
            break;
        if (data)
            XFree(data);
        if (type != 0) {
            found = at;
            break;
        }
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x, at, &root, &parent, &kids, &count))
            break;
        if (kids)
            XFree(kids);
        if (parent == root || parent == 0) {
            found = at;
            break;
        }
        at = parent;
    }
    if (gdk_x11_display_error_trap_pop(display))
        found = 0;
    return found;
}

} // namespace

GdkWindow* HostGdkWindow(GtkWidget* on, std::uintptr_t id)
{
    GdkDisplay* display = gtk_widget_get_display(on);
    if (id == 0 || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    const Window top = TopLevelOf(display, static_cast<Window>(id));
    if (!top)
        return nullptr;
    // A window that is gone meanwhile gives none: the lookup is checked
    // under GDK's error trap.
    return gdk_x11_window_foreign_new_for_display(display, top);
}

void SetForeignOwner(GtkWidget* window, GdkWindow* owner)
{
    // Straight on the server: GDK's own call cannot take the hint away again.
    GdkWindow* own = gtk_widget_get_window(window);
    if (!own || !GDK_IS_X11_WINDOW(own) || (owner && !GDK_IS_X11_WINDOW(owner)))
        return;
    Display* x = GDK_WINDOW_XDISPLAY(own);
    if (owner)
        XSetTransientForHint(x, GDK_WINDOW_XID(own), GDK_WINDOW_XID(owner));
    else
        XDeleteProperty(x, GDK_WINDOW_XID(own), XInternAtom(x, "WM_TRANSIENT_FOR", False));
}

bool Viewable(GtkWidget* window)
{
    GdkWindow* own = gtk_widget_get_window(window);
    if (!own || !gtk_widget_get_mapped(window))
        return false;
    if (!GDK_IS_X11_WINDOW(own))
        return true;
    // Asked of the server: the window and every window it lies in (a window
    // manager's frame) are mapped.
    GdkDisplay* display = gdk_window_get_display(own);
    XWindowAttributes a{};
    gdk_x11_display_error_trap_push(display);
    const bool got = XGetWindowAttributes(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own), &a) != 0;
    gdk_x11_display_error_trap_pop_ignored(display);
    return got && a.map_state == IsViewable;
}

bool PlacesInWindow(GdkDisplay* display) { return display && !GDK_IS_X11_DISPLAY(display); }

} // namespace vcl::gtk
