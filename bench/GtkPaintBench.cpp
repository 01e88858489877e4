// The dialog's first frame on GTK, beside a bare GtkDialog with the same
// widgets built from a GtkBuilder string, in the same run. Two pairs of
// rows, each against its own baseline:
//   Showing        from calling ODZEMTARDLG, with the forms made by
//                  WDAUTOOPEN and shown before, as a host has them, and the
//                  other frame exchanged before, until the dialog's window
//                  has drawn its first frame;
//   BuilderShown   the builder's dialog made and shown once before, hidden,
//                  then only shown until the same holds, the other frame's
//                  changes set on its widgets first, inside the time, as
//                  the library's dialog applies what it held back;
//   OpenShowing    from WDAUTOOPEN on, then ODZEMTARPARAMSIN and
//                  ODZEMTARDLG, so that the widgets are made inside the time
//                  as the builder's are;
//   Builder        from gtk_builder_new_from_string until the same holds for
//                  its dialog;
//   OpenOnly       WDAUTOOPEN alone, which makes the dialog's widgets.
// The builder's strings copy the library's dialog (the classes, texts,
// items, places, sizes, sensitivity and visibility of the widgets under its
// window, read from a showing of each frame), named as the library's
// windows are, so that the same style rules size them. The two frames of
// examples/two-frames.frames alternate run by run, so that every showing has
// real changes to show; each baseline shows the copy of the same frame.
// Within each pair the row that goes first alternates too, and the display
// rests before each timed showing.
// "Drawn" is seen from the window's frame clock, the same way for both: the
// first "after-paint" of the window's clock once the window has drawn. The
// host is a GTK program of its own, as a word processor on a desktop is.
// The library's dialog is ended as a user would, with Esc through XTEST, and
// the builder's hidden or destroyed, outside the time.
//   gtk_paint_bench [--runs N] [--only ROW] [--focused]
// Prints the median, lowest and highest of N runs of each, the process's CPU
// time (median) beside them, and the ratios of the medians, of the lowest,
// of the CPU times and, run by run, of the two rows of each pair (median).
// Needs a display (DISPLAY, or ZEMTAR_TEST_DISPLAY).
// ZEMTAR_BENCH_LIBRARY names another build's ZEMTAR.so to measure, with the
// ZEMTAR-gtk.so beside it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "BenchFrames.h"
#include "BenchLibrary.h"
#include "support/LoadedLibrary.h"
#include "zemtar/Zemtar.h"

namespace {

double Now() { return static_cast<double>(g_get_monotonic_time()) / 1e6; }
double CpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One measured showing: until the window has drawn and its clock painted.
struct TWatch {
    GtkWidget* Window = nullptr;
    // The library's dialog: ended once drawn.
    bool EndDialog = false;
    bool Drew = false;
    bool Done = false;
    double Painted = 0, PaintedCpu = 0;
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

// The widgets under a window that show (are mapped), hidden pages' not.
int MappedWidgets(GtkWidget* w)
{
    int count = gtk_widget_get_mapped(w) ? 1 : 0;
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(
            GTK_CONTAINER(w), +[](GtkWidget* child, gpointer n) { *static_cast<int*>(n) += MappedWidgets(child); },
            &count);
    return count;
}

// The widgets that showed at the last showing measured.
int lastMapped = 0;

void OnAfterPaint(GdkFrameClock*, gpointer)
{
    if (watch.Drew && !watch.Done) {
        watch.Done = true;
        watch.Painted = Now();
        watch.PaintedCpu = CpuNow();
        lastMapped = MappedWidgets(watch.Window);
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
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += *p;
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

// What the library does with the other frame's changes before its dialog
// shows, done to the builder's: every widget of "to" takes what the same
// widget of "from" (a copy of the other frame, never shown) shows, where it
// differs.
std::vector<GtkWidget*> Children(GtkWidget* w)
{
    std::vector<GtkWidget*> kids;
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(
            GTK_CONTAINER(w),
            +[](GtkWidget* child, gpointer out) { static_cast<std::vector<GtkWidget*>*>(out)->push_back(child); },
            &kids);
    return kids;
}

void TakeState(GtkWidget* to, GtkWidget* from)
{
    if (gtk_widget_get_sensitive(to) != gtk_widget_get_sensitive(from))
        gtk_widget_set_sensitive(to, gtk_widget_get_sensitive(from));
    if (GTK_IS_LABEL(to) && g_strcmp0(gtk_label_get_label(GTK_LABEL(to)), gtk_label_get_label(GTK_LABEL(from))) != 0)
        gtk_label_set_text_with_mnemonic(GTK_LABEL(to), gtk_label_get_label(GTK_LABEL(from)));
    if (GTK_IS_COMBO_BOX(to) &&
        gtk_combo_box_get_active(GTK_COMBO_BOX(to)) != gtk_combo_box_get_active(GTK_COMBO_BOX(from)))
        gtk_combo_box_set_active(GTK_COMBO_BOX(to), gtk_combo_box_get_active(GTK_COMBO_BOX(from)));
    if (GTK_IS_TOGGLE_BUTTON(to))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(to), gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(from)));
    const std::vector<GtkWidget*> a = Children(to), b = Children(from);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        TakeState(a[i], b[i]);
    // Visibility last, as the library applies it.
    if (GTK_IS_WINDOW(to))
        return;
    if (gtk_widget_get_visible(to) != gtk_widget_get_visible(from))
        gtk_widget_set_visible(to, gtk_widget_get_visible(from));
}

// ---- Measuring

// One measured interval: wall time and the process's CPU time, in seconds.
struct TSample {
    double Wall = -1, Cpu = 0;
};

struct TStart {
    double Wall = Now(), Cpu = CpuNow();
    TSample Until() const { return watch.Done ? TSample{watch.Painted - Wall, watch.PaintedCpu - Cpu} : TSample{}; }
    TSample Returned() const { return {Now() - Wall, CpuNow() - Cpu}; }
};

void Settle()
{
    while (gtk_events_pending())
        gtk_main_iteration();
}

// Between two timed showings the display rests, as between a user's: a
// window's frame clock holds a frame back that comes sooner than a refresh
// interval after its last one, and the library's window, shown in the row
// before, would pay for that where the baseline's, shown longer ago, would
// not.
void Rest()
{
    const gint64 until = g_get_monotonic_time() + 40 * 1000;
    while (g_get_monotonic_time() < until) {
        Settle();
        g_usleep(1000);
    }
}

struct TFigures {
    // Ms and CpuMs are sorted as they are read; Runs keeps the order of the runs.
    std::vector<double> Ms, CpuMs, Runs;
    bool Failed = false;
    void Add(TSample s)
    {
        Failed |= s.Wall < 0;
        Ms.push_back(s.Wall * 1000);
        CpuMs.push_back(s.Cpu * 1000);
        Runs.push_back(s.Wall * 1000);
    }
    static double MedianOf(std::vector<double>& v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double Median() { return MedianOf(Ms); }
    double Lowest()
    {
        std::sort(Ms.begin(), Ms.end());
        return Ms.empty() ? 0 : Ms.front();
    }
};

void Print(const char* name, TFigures& f)
{
    if (f.Ms.empty())
        return;
    const double median = f.Median(), cpu = TFigures::MedianOf(f.CpuMs);
    std::printf("%-26s median %8.3f ms  lowest %8.3f  highest %8.3f  cpu %8.3f  (%zu runs)\n", name, median, f.Lowest(),
                f.Ms.back(), cpu, f.Ms.size());
}

// The ratio of the medians and of the lowest, of the CPU times' medians, and
// the median of the ratios within each run, whose two rows ran one right
// after the other and so saw the same moment of a shared machine.
void PrintRatio(const char* name, TFigures& product, TFigures& baseline)
{
    if (product.Ms.empty() || baseline.Median() <= 0 || baseline.Lowest() <= 0)
        return;
    std::vector<double> paired;
    for (std::size_t i = 0; i < product.Runs.size() && i < baseline.Runs.size(); ++i)
        if (baseline.Runs[i] > 0)
            paired.push_back(product.Runs[i] / baseline.Runs[i]);
    std::printf("ratio %-20s median %.2f  lowest %.2f  cpu %.2f  paired %.2f\n", name,
                product.Median() / baseline.Median(), product.Lowest() / baseline.Lowest(),
                TFigures::MedianOf(product.CpuMs) / std::max(1e-9, TFigures::MedianOf(baseline.CpuMs)),
                TFigures::MedianOf(paired));
}

// The measured library's module: beside another build's, else this build's.
std::filesystem::path Module()
{
    const char* other = std::getenv("ZEMTAR_BENCH_LIBRARY");
    return other && *other ? std::filesystem::path(other).parent_path() / "ZEMTAR-gtk.so"
                           : std::filesystem::path(ZEMTAR_GTK_MODULE);
}

class TLibrary : public zemtar_test::TLibraryCopy {
public:
    TLibrary() : TLibraryCopy(bench::ChosenLibrary(), zemtar_test::kHostEntries, {Module()}) {}
    void Frame(int which) { bench::CallParamsIn(ParamsIn, bench::Frames[which % 2]); }
    // Shows the dialog, which the user leaves as soon as it has drawn.
    TSample ShowUntilDrawn(const TStart& start)
    {
        GtkWidget* window = DialogWindow();
        if (!window)
            return {};
        Watch(window, true);
        Dlg(0);
        const TSample s = start.Until();
        Unwatch();
        Settle();
        return s;
    }
};

// With --focused the builder's dialog takes the keyboard focus as it shows,
// as the library's does (without a window manager nothing gives it one).
bool focusBuilt = false;

// The builder's dialog, until its window has drawn.
TSample ShowBuilt(GtkWidget* dialog, const TStart& start)
{
    Watch(dialog, false);
    gtk_widget_show(dialog);
    if (focusBuilt)
        gdk_window_focus(gtk_widget_get_window(dialog), GDK_CURRENT_TIME);
    const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!watch.Done && g_get_monotonic_time() < deadline)
        gtk_main_iteration_do(FALSE) || (g_usleep(100), true);
    const TSample s = start.Until();
    Unwatch();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 61;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--focused") == 0)
            focusBuilt = true;
        else if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
            runs = 3; // the brief run that keeps the benchmark working
    }
    // One row alone, for a profiler.
    auto want = [&](const char* row) { return !only || std::strcmp(only, row) == 0; };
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
        if (!DialogWindow()) {
            std::fprintf(stderr, "gtk_paint_bench: the library shows no GTK dialog\n");
            return 1;
        }
        // The first showings load fonts and the theme; they also give the
        // copies, one for each frame.
        std::string ui[2];
        int widgets = 0;
        // Widgets that show at a showing of each frame: the library's, the builder's.
        int mapped[2][2] = {};
        for (int f = 0; f < 2; ++f) {
            lib.Frame(f);
            if (lib.ShowUntilDrawn(TStart{}).Wall < 0) {
                std::fprintf(stderr, "gtk_paint_bench: the dialog never drew\n");
                return 1;
            }
            widgets = 0;
            ui[f] = BuilderCopy(DialogWindow(), widgets);
            mapped[0][f] = lastMapped;
        }
        // The builder's dialog made inside the time, then destroyed.
        auto build = [&](int f) -> TSample {
            const TStart start;
            GtkBuilder* builder = gtk_builder_new_from_string(ui[f].c_str(), -1);
            GtkWidget* dialog = GTK_WIDGET(gtk_builder_get_object(builder, "dialog"));
            const TSample s = ShowBuilt(dialog, start);
            gtk_widget_destroy(dialog);
            g_object_unref(builder);
            Settle();
            return s;
        };
        // The builder's dialogs made once, shown once, hidden: then only shown.
        GtkBuilder* kept[2] = {};
        GtkWidget* keptDialog[2] = {};
        for (int f = 0; f < 2; ++f) {
            if (build(f).Wall < 0) {
                std::fprintf(stderr, "gtk_paint_bench: the builder's dialog never drew\n");
                return 1;
            }
            kept[f] = gtk_builder_new_from_string(ui[f].c_str(), -1);
            keptDialog[f] = GTK_WIDGET(gtk_builder_get_object(kept[f], "dialog"));
            ShowBuilt(keptDialog[f], TStart{});
            mapped[1][f] = lastMapped;
            gtk_widget_hide(keptDialog[f]);
            Settle();
        }
        // One of them shows each frame in turn, as the library's dialog
        // does: the other's widgets hold the frame it is to show.
        GtkBuilder* firstFrame = gtk_builder_new_from_string(ui[0].c_str(), -1);
        GtkWidget* frames[2] = {GTK_WIDGET(gtk_builder_get_object(firstFrame, "dialog")), keptDialog[1]};
        int keptShows = 0;
        auto showKept = [&](int f) -> TSample {
            // Inside the time, as the library's held-back changes are.
            const TStart start;
            if (f != keptShows) {
                TakeState(keptDialog[0], frames[f]);
                keptShows = f;
            }
            const TSample s = ShowBuilt(keptDialog[0], start);
            gtk_widget_hide(keptDialog[0]);
            Settle();
            return s;
        };
        TFigures showing, builderShown, openShowing, builder, opening;
        for (int i = 0; i < runs; ++i) {
            const int f = i % 2;
            const bool productFirst = (i / 2) % 2 == 0;
            if (want("OpenOnly")) {
                lib.AutoRemove();
                lib.Dispatch();
                Rest();
                const TStart start;
                lib.AutoOpen(0);
                opening.Add(start.Returned());
            }
            auto openShow = [&] {
                if (!want("OpenShowing"))
                    return;
                lib.AutoRemove();
                lib.Dispatch();
                Rest();
                const TStart start;
                lib.AutoOpen(0);
                lib.Frame(f);
                openShowing.Add(lib.ShowUntilDrawn(start));
            };
            auto builderRow = [&] {
                if (!want("Builder"))
                    return;
                Rest();
                builder.Add(build(f));
            };
            // The forms shown just now show the other frame.
            auto show = [&] {
                if (!want("Showing"))
                    return;
                lib.Frame(1 - f);
                Rest();
                showing.Add(lib.ShowUntilDrawn(TStart{}));
            };
            auto shownRow = [&] {
                if (!want("BuilderShown"))
                    return;
                Rest();
                builderShown.Add(showKept(1 - f));
            };
            if (productFirst) {
                openShow();
                builderRow();
                show();
                shownRow();
            } else {
                builderRow();
                openShow();
                shownRow();
                show();
            }
        }
        for (int f = 0; f < 2; ++f) {
            gtk_widget_destroy(keptDialog[f]);
            g_object_unref(kept[f]);
        }
        gtk_widget_destroy(frames[0]);
        g_object_unref(firstFrame);
        Settle();
        if (showing.Failed || builderShown.Failed || openShowing.Failed || builder.Failed) {
            std::fprintf(stderr, "gtk_paint_bench: a dialog never drew\n");
            return 1;
        }
        std::printf("widgets under the dialog's window: %d; showing: %d and %d (the two frames), the builder's %d "
                    "and %d\n",
                    widgets, mapped[0][0], mapped[0][1], mapped[1][0], mapped[1][1]);
        Print("BM_GtkPaint_Showing", showing);
        Print("BM_GtkPaint_BuilderShown", builderShown);
        Print("BM_GtkPaint_OpenShowing", openShowing);
        Print("BM_GtkPaint_Builder", builder);
        Print("BM_GtkPaint_OpenOnly", opening);
        PrintRatio("Showing/BuilderShown", showing, builderShown);
        PrintRatio("OpenShowing/Builder", openShowing, builder);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gtk_paint_bench: %s\n", e.what());
        return 1;
    }
}
