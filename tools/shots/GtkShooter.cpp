// zemtar-gtk-shots' windowing part: pictures of the dialog on GTK as PNG
// files, taken from the screen where the dialog's windows cover it.
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Shooter.h"

namespace shots {

// Finds the dialog's mapped toplevels, makes them repaint, and copies the screen area around them
// into a PNG. StartDisplay has to succeed before Shoot is called, since the rest needs an
// initialised GTK. Shoot takes its windows from DialogWindows, lets WaitForPaint run the main loop
// until they are painted, then works in root window coordinates to crop, recolour and save.
const char* const kToolName = "zemtar-gtk-shots";
const char* const kPictureSuffix = ".png";

bool StartDisplay(int& argc, char**& argv, std::string& why)
{
    // Unlike gtk_init, this returns false instead of ending the process. It also takes the options
    // GTK knows out of argc and argv, hence the references.
    if (gtk_init_check(&argc, &argv))
        return true;
    why = "no display";
    return false;
}

namespace {

std::vector<GtkWidget*> DialogWindows()
{
    std::vector<GtkWidget*> out;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        auto* w = GTK_WIDGET(l->data);
        // Other toplevels of the process are left out by widget name. Mapped ones have a
        // GdkWindow, which Shoot needs for their extents.
        if (g_strcmp0(gtk_widget_get_name(w), "ZemtarForm") == 0 && gtk_widget_get_mapped(w))
            out.push_back(w);
    }
    // Frees only the list; the widgets still belong to GTK, and the returned pointers hold no
    // reference.
    g_list_free(all);
    return out;
}

// Waits until every window has drawn a frame since it was asked to.
void WaitForPaint(const std::vector<GtkWidget*>& windows)
{
    int pending = 0;
    std::vector<std::pair<GdkFrameClock*, gulong>> hooks;
    for (GtkWidget* w : windows) {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(w);
        // A window without a frame clock would never report a paint, so it is not counted in
        // pending.
        if (!clock)
            continue;
        ++pending;
        // Each hook owns a heap cell pointing at pending. Its first paint lowers the count and
        // clears the cell, so with two windows pending goes from 2 to 0 only when both have
        // painted, not when one paints twice.
        auto* counter = new int*(&pending);
        hooks.emplace_back(clock,
                           g_signal_connect_data(
                               clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, int** p) {
                                   if (*p) {
                                       --**p;
                                       *p = nullptr;
                                   }
                               }),
                               counter, [](gpointer data, GClosure*) { delete static_cast<int**>(data); },
                               GConnectFlags(0)));
        gtk_widget_queue_draw(w);
    }
    const gint64 deadline = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
    while (pending > 0 && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    // The cells point at a local variable, so no hook may outlive this function. Disconnecting
    // also runs the closure's destroy notify, which deletes the cell.
    for (auto& [clock, id] : hooks)
        g_signal_handler_disconnect(clock, id);
    // Waits until the display has handled the requests sent so far, because the picture is read
    // from the screen and not from the widgets.
    gdk_display_sync(gdk_display_get_default());
}

} // namespace

bool Shoot(const std::string& file, bool& drawn, std::string& why)
{
    std::vector<GtkWidget*> windows = DialogWindows();
    if (windows.empty()) {
        why = "no window shows";
        return false;
    }
    WaitForPaint(windows);
    GdkRectangle all{0, 0, 0, 0};
    std::vector<GdkRectangle> rects;
    for (GtkWidget* w : windows) {
        GdkRectangle r;
        // Includes the window manager's frame, in root window coordinates.
        gdk_window_get_frame_extents(gtk_widget_get_window(w), &r);
        rects.push_back(r);
        // The first rectangle starts the union; joining it to the empty one at 0,0 would stretch
        // the picture to the screen's corner.
        if (rects.size() == 1)
            all = r;
        else
            gdk_rectangle_union(&all, &r, &all);
    }
    const int margin = 8;
    GdkWindow* root = gdk_get_default_root_window();
    GdkRectangle screen{0, 0, gdk_window_get_width(root), gdk_window_get_height(root)};
    all.x -= margin;
    all.y -= margin;
    all.width += 2 * margin;
    all.height += 2 * margin;
    // Clipped after the margin is added: a window at x = 3 gives -5, which becomes 0, so no area
    // outside the screen is requested.
    gdk_rectangle_intersect(&all, &screen, &all);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, all.x, all.y, all.width, all.height);
    if (!shot) {
        why = "cannot read the screen";
        return false;
    }
    // The empty screen around the windows in a quiet grey, not the display's
    // black. The picture has the screen's pixels, GTK's times its scale factor.
    const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    // Image pixels per GTK unit: an area 416 wide that yields 832 pixels gives 2, and pixel 831
    // then maps to all.x + 415. The inner max prevents a division by zero.
    const int scale = std::max(1, gdk_pixbuf_get_width(shot) / std::max(1, all.width));
    guchar* px = gdk_pixbuf_get_pixels(shot);
    bool varied = false;
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
            GdkPoint p{all.x + x / scale, all.y + y / scale};
            bool covered = std::any_of(rects.begin(), rects.end(), [&](const GdkRectangle& r) {
                return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
            });
            // Rows may be padded and pixels may carry an alpha byte, so the address comes from the
            // reported stride and channel count.
            guchar* q = px + y * stride + x * channels;
            if (!covered) {
                q[0] = 0xE0, q[1] = 0xE4, q[2] = 0xE8;
            } else if (!varied && (q[0] != px[0] || q[1] != px[1] || q[2] != px[2])) {
                varied = true;
            }
        }
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(shot, file.c_str(), "png", &error, nullptr);
    // Released before the result is tested, so both ways out free it.
    g_object_unref(shot);
    if (!saved) {
        why = "cannot write " + file + (error ? ": " + std::string(error->message) : "");
        g_clear_error(&error);
        return false;
    }
    drawn = varied;
    return true;
}

} // namespace shots
