// zemtar-gtk-shots: pictures of the dialog on GTK. It loads the library as a
// GTK host would, shows one frame with a user played by a script, and each
// time a line marked "# shot: NAME" comes up it saves the part of the screen
// that the dialog's windows cover as NAME.png: what the user sees after the
// lines before.
//   zemtar-gtk-shots --library ZEMTAR.so --script FILE --out DIR
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zemtar/Zemtar.h"
#include "zemtar/ZemtarExports.h"

namespace {

struct TContext {
    std::string OutDir;
    int Taken = 0;
    std::string Failure;
};

std::vector<GtkWidget*> DialogWindows()
{
    std::vector<GtkWidget*> out;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        auto* w = GTK_WIDGET(l->data);
        if (g_strcmp0(gtk_widget_get_name(w), "ZemtarForm") == 0 && gtk_widget_get_mapped(w))
            out.push_back(w);
    }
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
        if (!clock)
            continue;
        ++pending;
        auto* counter = new int*(&pending);
        hooks.emplace_back(clock, g_signal_connect_data(
                                      clock, "after-paint",
                                      G_CALLBACK(+[](GdkFrameClock*, int** p) {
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
    for (auto& [clock, id] : hooks)
        g_signal_handler_disconnect(clock, id);
    gdk_display_sync(gdk_display_get_default());
}

bool Shoot(const std::string& file, std::string& why)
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
        gdk_window_get_frame_extents(gtk_widget_get_window(w), &r);
        rects.push_back(r);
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
    gdk_rectangle_intersect(&all, &screen, &all);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, all.x, all.y, all.width, all.height);
    if (!shot) {
        why = "cannot read the screen";
        return false;
    }
    // The empty screen around the windows in a quiet grey, not the display's
    // black. The picture has the screen's pixels, GTK's times its scale factor.
    const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    const int scale = std::max(1, gdk_pixbuf_get_width(shot) / std::max(1, all.width));
    guchar* px = gdk_pixbuf_get_pixels(shot);
    bool varied = false;
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
            GdkPoint p{all.x + x / scale, all.y + y / scale};
            bool covered = std::any_of(rects.begin(), rects.end(), [&](const GdkRectangle& r) {
                return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
            });
            guchar* q = px + y * stride + x * channels;
            if (!covered) {
                q[0] = 0xE0, q[1] = 0xE4, q[2] = 0xE8;
            } else if (!varied && (q[0] != px[0] || q[1] != px[1] || q[2] != px[2])) {
                varied = true;
            }
        }
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(shot, file.c_str(), "png", &error, nullptr);
    g_object_unref(shot);
    if (!saved) {
        why = "cannot write " + file + (error ? ": " + std::string(error->message) : "");
        g_clear_error(&error);
        return false;
    }
    // A picture of one colour means nothing was drawn.
    if (!varied) {
        why = file + " shows nothing";
        return false;
    }
    return true;
}

void OnLine(void* context, const char* line)
{
    auto* c = static_cast<TContext*>(context);
    std::printf("%s\n", line);
    std::string s = line;
    auto mark = s.find("# shot: ");
    if (mark == std::string::npos || s.rfind("    > ", 0) != 0)
        return;
    std::string name = s.substr(mark + 8);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r'))
        name.pop_back();
    std::string why;
    if (Shoot(c->OutDir + "/" + name + ".png", why))
        ++c->Taken;
    else if (c->Failure.empty())
        c->Failure = why;
}

} // namespace

int main(int argc, char** argv)
{
    std::string library, scriptPath;
    TContext context;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--library")
            library = argv[i + 1];
        else if (a == "--script")
            scriptPath = argv[i + 1];
        else if (a == "--out")
            context.OutDir = argv[i + 1];
    }
    if (library.empty() || scriptPath.empty() || context.OutDir.empty()) {
        std::fprintf(stderr, "usage: zemtar-gtk-shots --library ZEMTAR.so --script FILE --out DIR\n");
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "zemtar-gtk-shots: no display\n");
        return 1;
    }
    std::ifstream in(scriptPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    g_mkdir_with_parents(context.OutDir.c_str(), 0755);

    TZemtarLibrary lib;
    std::string error;
    if (!lib.Load(library, error)) {
        std::fprintf(stderr, "zemtar-gtk-shots: %s\n", error.c_str());
        return 1;
    }
    if (lib.ScriptStart(text.str().c_str(), "shots", OnLine, &context) != 0) {
        std::fprintf(stderr, "zemtar-gtk-shots: %s\n", lib.ScriptError());
        return 1;
    }
    lib.AutoOpen(0);
    auto frameIn = [&] {
        lib.ParamsIn(ZemtarUnitCentimetre, 1, 1, "3.81 cm", 2, "2.5 cm", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1,
                     0);
    };
    frameIn();
    // The host shows the frame again after Apply; the script ends with Exit.
    for (int result = lib.Dlg(0); result == ZemtarResultApply; result = lib.Dlg(1))
        frameIn();
    const bool played = lib.ScriptFinish() == 0;
    std::string failure = lib.ScriptError();
    lib.AutoRemove();
    lib.Dispatch();
    lib.Wep(0);
    lib.Unload();
    if (!played) {
        std::fprintf(stderr, "zemtar-gtk-shots: %s\n", failure.c_str());
        return 1;
    }
    if (!context.Failure.empty()) {
        std::fprintf(stderr, "zemtar-gtk-shots: %s\n", context.Failure.c_str());
        return 1;
    }
    std::printf("%d pictures\n", context.Taken);
    return context.Taken > 0 ? 0 : 1;
}
