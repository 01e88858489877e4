// The dialog's first frame on GTK, beside a bare GtkDialog with the same
// widgets built from a GtkBuilder string, in the same run:
//   Showing        from calling ODZEMTARDLG, with the forms made by
//                  WDAUTOOPEN as a host has them, until the dialog's window
//                  has drawn its first frame;
//   OpenShowing    the same from WDAUTOOPEN on, so that the widgets are made
//                  inside the time as the builder's are;
//   OpenOnly       WDAUTOOPEN alone, which makes the widgets of both forms;
//   Builder        from gtk_builder_new_from_string until the same holds for
//                  its dialog, whose widgets copy the library's dialog's
//                  (the classes, texts, places, sizes and visibility of the
//                  widgets under its window, read from the first showing),
//                  named as the library's windows are, so that the same
//                  style rules size them.
// "Drawn" is seen from the window's frame clock, the same way for both: the
// first "after-paint" of the window's clock once the window has drawn. The
// host is a GTK program of its own, as a word processor on a desktop is.
// The library's dialog is ended as a user would, with Esc through XTEST, and
// the builder's destroyed, outside the time.
//   gtk_paint_bench [--runs N]
// Prints the median, lowest and highest of N runs of each (alternated), and
// the ratios of the medians. Needs a display (DISPLAY, or ZEMTAR_TEST_DISPLAY).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/LoadedLibrary.h"
#include "zemtar/Zemtar.h"

namespace {

double Now() { return static_cast<double>(g_get_monotonic_time()) / 1e6; }

// One measured showing: until the window has drawn and its clock painted.
struct TWatch {
    GtkWidget* Window = nullptr;
    // The library's dialog: ended once drawn.
    bool EndDialog = false;
    bool Drew = false;
    bool Done = false;
    double Painted = 0;
    gulong DrawHook = 0, PaintHook = 0;
    GdkFrameClock* Clock = nullptr;
};
TWatch watch;

// Once the library's dialog has drawn, the user leaves it with Esc.
void EndWithEscape(GtkWidget* window)
{
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XSetInputFocus(x, GDK_WINDOW_XID(gtk_widget_get_window(window)), RevertToParent, CurrentTime);
    const KeyCode esc = XKeysymToKeycode(x, XK_Escape);
    XTestFakeKeyEvent(x, esc, True, CurrentTime);
    XTestFakeKeyEvent(x, esc, False, CurrentTime);
    XFlush(x);
}

void OnAfterPaint(GdkFrameClock*, gpointer)
{
    if (watch.Drew && !watch.Done) {
        watch.Done = true;
        watch.Painted = Now();
        if (watch.EndDialog)
            EndWithEscape(watch.Window);
    }
}

gboolean OnDraw(GtkWidget*, cairo_t*, gpointer)
{
    watch.Drew = true;
    return FALSE;
}

void OnRealize(GtkWidget* w, gpointer)
{
    if (watch.Clock)
        return;
    watch.Clock = gtk_widget_get_frame_clock(w);
    if (watch.Clock)
        watch.PaintHook = g_signal_connect(watch.Clock, "after-paint", G_CALLBACK(&OnAfterPaint), nullptr);
}

void Watch(GtkWidget* window, bool endDialog)
{
    watch = TWatch{};
    watch.Window = window;
    watch.EndDialog = endDialog;
    watch.DrawHook = g_signal_connect_after(window, "draw", G_CALLBACK(&OnDraw), nullptr);
    if (gtk_widget_get_realized(window))
        OnRealize(window, nullptr);
    else
        g_signal_connect(window, "realize", G_CALLBACK(&OnRealize), nullptr);
}

void Unwatch()
{
    if (watch.Window && watch.DrawHook)
        g_signal_handler_disconnect(watch.Window, watch.DrawHook);
    g_signal_handlers_disconnect_by_func(watch.Window, reinterpret_cast<gpointer>(&OnRealize), nullptr);
    if (watch.Clock && watch.PaintHook)
        g_signal_handler_disconnect(watch.Clock, watch.PaintHook);
    watch = TWatch{};
}

GtkWidget* DialogWindow()
{
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "ZemtarForm") == 0 &&
            g_strcmp0(gtk_window_get_title(GTK_WINDOW(l->data)), "Ondrik Zemtar") == 0)
            found = GTK_WIDGET(l->data);
    g_list_free(all);
    return found;
}

// ---- The builder's copy of the dialog

std::string Escape(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *p;
        }
    }
    return out;
}

void Property(std::ostringstream& xml, const char* name, const std::string& value)
{
    xml << "<property name=\"" << name << "\">" << value << "</property>";
}

void Copy(GtkWidget* w, std::ostringstream& xml, int& count);

void Children(GtkWidget* w, std::ostringstream& xml, int& count)
{
    GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = kids; l; l = l->next) {
        auto* child = GTK_WIDGET(l->data);
        xml << "<child>";
        Copy(child, xml, count);
        if (GTK_IS_FIXED(w) || GTK_IS_LAYOUT(w)) {
            int x = 0, y = 0;
            gtk_container_child_get(GTK_CONTAINER(w), child, "x", &x, "y", &y, nullptr);
            xml << "<packing><property name=\"x\">" << x << "</property><property name=\"y\">" << y
                << "</property></packing>";
        }
        xml << "</child>";
    }
    g_list_free(kids);
}

// One widget as GtkBuilder describes it, with what it shows.
void Copy(GtkWidget* w, std::ostringstream& xml, int& count)
{
    ++count;
    const char* type = G_OBJECT_TYPE_NAME(w);
    // Our window's client area is a GtkLayout; the builder's dialog has a
    // GtkFixed of the same size in its content area.
    if (GTK_IS_LAYOUT(w))
        type = "GtkFixed";
    if (GTK_IS_DRAWING_AREA(w) || GTK_IS_IMAGE(w))
        type = GTK_IS_IMAGE(w) ? "GtkImage" : "GtkDrawingArea";
    xml << "<object class=\"" << type << "\">";
    Property(xml, "visible", gtk_widget_get_visible(w) ? "True" : "False");
    Property(xml, "sensitive", gtk_widget_get_sensitive(w) ? "True" : "False");
    int width = -1, height = -1;
    gtk_widget_get_size_request(w, &width, &height);
    Property(xml, "width-request", std::to_string(width));
    Property(xml, "height-request", std::to_string(height));
    if (GTK_IS_LABEL(w)) {
        Property(xml, "label", Escape(gtk_label_get_label(GTK_LABEL(w))));
        Property(xml, "use-underline", "True");
    } else if (GTK_IS_IMAGE(w)) {
        if (GdkPixbuf* pb = gtk_image_get_pixbuf(GTK_IMAGE(w)))
            Property(xml, "pixel-size", std::to_string(gdk_pixbuf_get_width(pb)));
        Property(xml, "icon-name", "image-missing");
    }
    if (GTK_IS_COMBO_BOX_TEXT(w)) {
        xml << "<items>";
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(w));
        GtkTreeIter it;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
            gchar* text = nullptr;
            gtk_tree_model_get(model, &it, 0, &text, -1);
            xml << "<item>" << Escape(text) << "</item>";
            g_free(text);
        }
        xml << "</items>";
        Property(xml, "active", std::to_string(gtk_combo_box_get_active(GTK_COMBO_BOX(w))));
    } else if (GTK_IS_CHECK_BUTTON(w)) {
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(w));
        Property(xml, "label", Escape(label && GTK_IS_LABEL(label) ? gtk_label_get_label(GTK_LABEL(label)) : ""));
        Property(xml, "active", gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) ? "True" : "False");
    } else if (GTK_IS_FRAME(w)) {
        Property(xml, "label", Escape(gtk_frame_get_label(GTK_FRAME(w))));
    } else if (GTK_IS_NOTEBOOK(w)) {
        Property(xml, "tab-pos", "bottom");
        Property(xml, "show-border", "False");
        auto* nb = GTK_NOTEBOOK(w);
        for (int i = 0; i < gtk_notebook_get_n_pages(nb); ++i) {
            GtkWidget* page = gtk_notebook_get_nth_page(nb, i);
            xml << "<child>";
            Copy(page, xml, count);
            xml << "</child><child type=\"tab\">";
            Copy(gtk_notebook_get_tab_label(nb, page), xml, count);
            xml << "</child>";
        }
    } else if (GTK_IS_CONTAINER(w)) {
        Children(w, xml, count);
    }
    xml << "</object>";
}

std::string BuilderCopy(GtkWidget* window, int& count)
{
    std::ostringstream xml;
    int width = gtk_widget_get_allocated_width(window), height = gtk_widget_get_allocated_height(window);
    xml << "<interface><object class=\"GtkDialog\" id=\"dialog\">";
    Property(xml, "title", "Builder");
    // Named as the library's windows are, so that the same style rules
    // give its widgets the same sizes.
    Property(xml, "name", "ZemtarForm");
    Property(xml, "resizable", "False");
    Property(xml, "default-width", std::to_string(width));
    Property(xml, "default-height", std::to_string(height));
    xml << "<child internal-child=\"vbox\"><object class=\"GtkBox\"><property name=\"visible\">True</property>"
           "<child>";
    // The window's one child is the library's input shield; its child the client area.
    GtkWidget* shield = gtk_bin_get_child(GTK_BIN(window));
    GtkWidget* client = shield && GTK_IS_BIN(shield) ? gtk_bin_get_child(GTK_BIN(shield)) : shield;
    Copy(client, xml, count);
    xml << "</child></object></child></object></interface>";
    return xml.str();
}

// ---- Measuring

template <class F>
double Measure(GtkWidget* window, F&& show)
{
    Watch(window, true);
    const double start = Now();
    show();
    const double t = watch.Done ? watch.Painted - start : -1;
    Unwatch();
    while (gtk_events_pending())
        gtk_main_iteration();
    return t;
}

struct TFigures {
    std::vector<double> Ms;
    void Add(double seconds) { Ms.push_back(seconds * 1000); }
    double Median()
    {
        std::sort(Ms.begin(), Ms.end());
        return Ms.empty() ? 0 : Ms[Ms.size() / 2];
    }
};

void Print(const char* name, TFigures& f)
{
    const double median = f.Median();
    std::printf("%-26s median %8.3f ms  lowest %8.3f  highest %8.3f  (%zu runs)\n", name, median,
                f.Ms.empty() ? 0 : f.Ms.front(), f.Ms.empty() ? 0 : f.Ms.back(), f.Ms.size());
}

class TLibrary : public zemtar_test::TLibraryCopy {
public:
    TLibrary() : TLibraryCopy(ZEMTAR_LIBRARY, zemtar_test::kHostEntries, {ZEMTAR_GTK_MODULE}) {}
    void Frame() { ParamsIn(1, 1, 1, "3.81 cm", 0, "Auto", "Left", 0, "0.32 cm", "2.5 cm", 2, "0 cm", 1, 0); }
    // Shows the dialog, which the user leaves as soon as it has drawn.
    int ShowUntilDrawn() { return Dlg(0); }
};

} // namespace

int main(int argc, char** argv)
{
    int runs = 31;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
            runs = 3; // the brief run that keeps the benchmark working
    }
    if (const char* d = std::getenv("ZEMTAR_TEST_DISPLAY"); d && *d)
        setenv("DISPLAY", d, 1);
    setenv("ZEMTAR_BACKEND", "gtk", 1);
    if (!gtk_init_check(&argc, &argv) || !GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
        std::fprintf(stderr, "gtk_paint_bench: no X display\n");
        return 1;
    }
    try {
        TLibrary lib;
        lib.AutoOpen(0);
        lib.Frame();
        GtkWidget* window = DialogWindow();
        if (!window) {
            std::fprintf(stderr, "gtk_paint_bench: the library shows no GTK dialog\n");
            return 1;
        }
        // The first showing loads fonts and the theme; it also gives the copy.
        if (Measure(window, [&] { lib.ShowUntilDrawn(); }) < 0) {
            std::fprintf(stderr, "gtk_paint_bench: the dialog never drew\n");
            return 1;
        }
        int widgets = 0;
        const std::string ui = BuilderCopy(window, widgets);
        // The builder's dialog: made, shown and drawn inside the time.
        auto showBuilder = [&]() -> double {
            const double start = Now();
            GtkBuilder* builder = gtk_builder_new_from_string(ui.c_str(), -1);
            GtkWidget* dialog = GTK_WIDGET(gtk_builder_get_object(builder, "dialog"));
            Watch(dialog, false);
            gtk_widget_show(dialog);
            const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
            while (!watch.Done && g_get_monotonic_time() < deadline)
                gtk_main_iteration_do(FALSE) || (g_usleep(100), true);
            const double t = watch.Done ? watch.Painted - start : -1;
            Unwatch();
            gtk_widget_destroy(dialog);
            g_object_unref(builder);
            while (gtk_events_pending())
                gtk_main_iteration();
            return t;
        };
        if (showBuilder() < 0) {
            std::fprintf(stderr, "gtk_paint_bench: the builder's dialog never drew\n");
            return 1;
        }
        TFigures showing, openShowing, opening, builder;
        bool failed = false;
        for (int i = 0; i < runs; ++i) {
            lib.Frame();
            double t = Measure(window, [&] { lib.ShowUntilDrawn(); });
            failed |= t < 0;
            showing.Add(t);

            lib.AutoRemove();
            lib.Dispatch();
            double start = Now();
            lib.AutoOpen(0);
            opening.Add(Now() - start);
            lib.AutoRemove();
            lib.Dispatch();
            start = Now();
            lib.AutoOpen(0);
            lib.Frame();
            window = DialogWindow();
            Watch(window, true);
            lib.ShowUntilDrawn();
            t = watch.Done ? watch.Painted - start : -1;
            Unwatch();
            while (gtk_events_pending())
                gtk_main_iteration();
            failed |= t < 0;
            openShowing.Add(t);

            t = showBuilder();
            failed |= t < 0;
            builder.Add(t);
        }
        if (failed) {
            std::fprintf(stderr, "gtk_paint_bench: a dialog never drew\n");
            return 1;
        }
        std::printf("widgets under the dialog's window: %d\n", widgets);
        Print("BM_GtkPaint_Showing", showing);
        Print("BM_GtkPaint_OpenShowing", openShowing);
        Print("BM_GtkPaint_Builder", builder);
        Print("BM_GtkPaint_OpenOnly", opening);
        const double b = builder.Median();
        if (b > 0)
            std::printf("ratio to the builder's dialog: Showing %.2f, OpenShowing %.2f\n", showing.Median() / b,
                        openShowing.Median() / b);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gtk_paint_bench: %s\n", e.what());
        return 1;
    }
}
