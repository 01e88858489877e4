// The library as a GTK host sees it on a display: a copy of ZEMTAR.so with the
// GTK module beside it, loaded by path. The host here runs GTK itself, as a
// word processor on a Linux desktop does. The display is the test command's
// Xvfb (ZEMTAR_TEST_DISPLAY); without it the tests are skipped.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GtkLibrary.h"
#include "support/ErrorOutput.h"
#include "support/LoadedLibrary.h"
#include "zemtar/Zemtar.h"

namespace {

namespace fs = std::filesystem;
using zemtar_test::ModuleLoaded;

// A person's key press into the dialog, through the display's real input path.
void PressKey(GtkWindow* dialog, KeySym key)
{
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XSetInputFocus(x, GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(dialog))), RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(x, key);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    XFlush(x);
}

class GtkHost : public TOnTheTestDisplay {};

const char kWidthScript[] = "expect focus WidthBox\n"
                            "click WidthBtn\n"
                            "spin NumSB3 up\n"
                            "expect NumText.caption \"3.82\"\n"
                            "click NumSetBtn\n"
                            "click BtnExit\n";

TEST_F(GtkHost, LibraryUnloadedAndLoadedAgainShowsTheDialogAgain)
{
    // libgtk-3 cannot be loaded twice in a process: the module stays, and
    // the library loaded again finds it ready.
    for (int round = 0; round < 3; ++round) {
        fs::path dir;
        {
            TGtkLibrary lib;
            dir = lib.Dir();
            lib.AutoOpen(0);
            lib.Frame();
            std::string seen;
            // The dialog is GTK's: its window is among the process's
            // toplevels while the script's line is played in its loop.
            ASSERT_EQ(lib.ScriptStart(
                          "click BtnExit\n", "test",
                          +[](void* out, const char*) {
                              if (GtkWindow* w = LibraryWindow())
                                  *static_cast<std::string*>(out) = gtk_window_get_title(w);
                          },
                          &seen),
                      0);
            EXPECT_EQ(lib.Dlg(0), ZemtarResultExit) << "round " << round;
            EXPECT_EQ(seen, "Ondrik Zemtar") << "round " << round;
            EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
        }
        EXPECT_TRUE(ModuleLoaded(dir)) << "round " << round;
    }
    TGtkLibrary lib;
    lib.AutoOpen(0);
    lib.Frame();
    EXPECT_EQ(lib.Play(kWidthScript), ZemtarResultExit);
    EXPECT_FALSE(lib.Failed) << lib.Error;
}

// The texts that the window's drop-down lists show, hidden pages' too, as
// GTK holds them.
void CollectListTexts(GtkWidget* widget, std::multiset<std::string>& texts)
{
    if (GTK_IS_COMBO_BOX_TEXT(widget)) {
        gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(widget));
        texts.insert(text ? text : "");
        g_free(text);
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            +[](GtkWidget* child, gpointer out) {
                CollectListTexts(child, *static_cast<std::multiset<std::string>*>(out));
            },
            &texts);
}

// A hidden dialog holds back what each exchange changes and shows the last
// frame handed in: after one exchange, after frames that went back to what
// the widgets already show, and after many. The widgets are read as GTK
// holds them at the script's first line, before automation reads any; the
// script's later lines compare what shows with the dialog's state on every
// page.
TEST_F(GtkHost, FramesExchangedWhileHiddenShowTheLastOne)
{
    TGtkLibrary lib;
    lib.AutoOpen(0);
    lib.Frame();
    ASSERT_EQ(lib.Play("click BtnApply\n"), ZemtarResultApply);
    ASSERT_FALSE(lib.Failed) << lib.Error;
    char out[ZEMTAR_OUT_BUFFERS][ZEMTAR_OUT_BUFFER_SIZE] = {};
    for (const int exchanges : {1, 2, 7, 100}) {
        for (int i = 0; i < exchanges; ++i) {
            if (i % 2 == 0)
                lib.ParamsIn(0, 0, 0, "Auto", 2, "0.59\"", "Center", 1, "0\"", "Top", 0, "0.1\"", 0, 1);
            else
                lib.Frame();
            auto* b = out;
            lib.ParamsOut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13]);
        }
        const bool second = exchanges % 2 == 1;
        std::multiset<std::string> shown;
        ASSERT_EQ(lib.ScriptStart(
                      "print BtnApply.caption\n"
                      "tab TabSet1 1\ntab TabSet1 2\ntab TabSet1 3\ntab TabSet1 4\ntab TabSet1 0\nclick BtnApply\n",
                      "test",
                      +[](void* texts, const char*) {
                          auto& seen = *static_cast<std::multiset<std::string>*>(texts);
                          if (GtkWindow* w = LibraryWindow(); w && seen.empty())
                              CollectListTexts(GTK_WIDGET(w), seen);
                      },
                      &shown),
                  0);
        EXPECT_EQ(lib.Dlg(0), ZemtarResultApply) << exchanges << " exchanges";
        const int finished = lib.ScriptFinish();
        EXPECT_EQ(finished, 0) << exchanges << " exchanges: " << std::string(lib.ScriptError());
        // The horizontal and vertical positions, which differ between the frames.
        const std::string positions[2][2] = {{"Left", "2.50"}, {"Center", "Top"}};
        for (const std::string& text : positions[second ? 1 : 0])
            EXPECT_EQ(shown.count(text), 1u) << exchanges << " exchanges: " << text;
    }
}

// A push button lays out its glyph and caption only once it shows: one on a
// page chosen later, or on a form shown again with other texts, shows its
// whole caption beside its glyph all the same.
struct TButtonLook {
    std::set<GtkWidget*> Seen;
    std::string Faults;
};

void CheckButtons(GtkWidget* w, TButtonLook& look)
{
    if (GTK_IS_BUTTON(w) && gtk_widget_get_mapped(w)) {
        GtkWidget* inner = gtk_bin_get_child(GTK_BIN(w));
        GtkWidget *image = nullptr, *label = nullptr;
        if (inner && GTK_IS_FIXED(inner)) {
            GList* kids = gtk_container_get_children(GTK_CONTAINER(inner));
            for (GList* l = kids; l; l = l->next) {
                if (GTK_IS_IMAGE(l->data))
                    image = GTK_WIDGET(l->data);
                if (GTK_IS_LABEL(l->data))
                    label = GTK_WIDGET(l->data);
            }
            g_list_free(kids);
        }
        if (label && gtk_widget_get_visible(label) && *gtk_label_get_text(GTK_LABEL(label))) {
            look.Seen.insert(w);
            GtkAllocation room, text;
            gtk_widget_get_allocation(inner, &room);
            gtk_widget_get_allocation(label, &text);
            int natural = 0;
            gtk_widget_get_preferred_width(label, nullptr, &natural);
            const std::string name = gtk_label_get_text(GTK_LABEL(label));
            if (text.width < std::min(natural, room.x + room.width - text.x))
                look.Faults +=
                    name + ": caption cut to " + std::to_string(text.width) + " of " + std::to_string(natural) + "\n";
            if (image && gtk_widget_get_visible(image)) {
                GtkAllocation glyph;
                gtk_widget_get_allocation(image, &glyph);
                if (text.x < glyph.x + glyph.width)
                    look.Faults += name + ": caption over the glyph\n";
            }
        }
    }
    if (GTK_IS_CONTAINER(w)) {
        GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = kids; l; l = l->next)
            CheckButtons(GTK_WIDGET(l->data), look);
        g_list_free(kids);
    }
}

TEST_F(GtkHost, ButtonsShowingLaterShowTheirCaptionsBesideTheirGlyphs)
{
    TGtkLibrary lib;
    lib.AutoOpen(0);
    TButtonLook look;
    // Between the lines the host looks at what the display would show next.
    auto onLine = +[](void* data, const char*) {
        if (GtkWindow* w = LibraryWindow()) {
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gtk_container_check_resize(GTK_CONTAINER(w));
            G_GNUC_END_IGNORE_DEPRECATIONS
            CheckButtons(GTK_WIDGET(w), *static_cast<TButtonLook*>(data));
        }
    };
    const char* script = "print focus\ntab TabSet1 1\nprint focus\ntab TabSet1 2\nprint focus\n"
                         "tab TabSet1 3\nprint focus\ntab TabSet1 4\nprint focus\ntab TabSet1 0\nprint focus\n"
                         "click BtnExit\n";
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            lib.Frame();
        else
            lib.ParamsIn(0, 0, 0, "Auto", 2, "0.59\"", "Center", 1, "0\"", "Top", 0, "0.1\"", 0, 1);
        ASSERT_EQ(lib.ScriptStart(script, "test", onLine, &look), 0);
        EXPECT_EQ(lib.Dlg(0), ZemtarResultExit);
        EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
    }
    EXPECT_EQ(look.Faults, "");
    // The first page's buttons and those of the pages chosen later.
    EXPECT_GE(look.Seen.size(), 6u);
}

// Access keys stay underlined once the dialog has the focus, which GTK would
// take them away at (without Alt held), making every label lay out again.
TEST_F(GtkHost, AccessKeysStayUnderlinedOnceTheDialogHasTheFocus)
{
    TGtkLibrary lib;
    lib.AutoOpen(0);
    lib.Frame();
    struct TSeen {
        int Active = 0, Hidden = 0;
    } seen;
    auto onLine = +[](void* data, const char*) {
        auto* s = static_cast<TSeen*>(data);
        if (GtkWindow* w = LibraryWindow(); w && gtk_window_is_active(w)) {
            ++s->Active;
            s->Hidden += !gtk_window_get_mnemonics_visible(w);
        }
    };
    ASSERT_EQ(lib.ScriptStart("print focus\ntab TabSet1 4\nprint focus\nclick BtnExit\n", "test", onLine, &seen), 0);
    EXPECT_EQ(lib.Dlg(0), ZemtarResultExit);
    EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
    EXPECT_GT(seen.Active, 0);
    EXPECT_EQ(seen.Hidden, 0);
}

// A focused group box marks its caption; the frame itself draws no focus.
TEST_F(GtkHost, AFocusedGroupBoxMarksItsCaption)
{
    TGtkLibrary lib;
    lib.AutoOpen(0);
    lib.Frame();
    // The dialog's top left, where the page's group box has its caption, as
    // the window draws it before each line.
    struct TSeen {
        std::vector<std::vector<std::uint32_t>> Pictures;
    } seen;
    auto onLine = +[](void* data, const char*) {
        GtkWindow* w = LibraryWindow();
        if (!w)
            return;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 130, 24);
        cairo_t* cr = cairo_create(surface);
        gtk_widget_draw(GTK_WIDGET(w), cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
        const int stride = cairo_image_surface_get_stride(surface) / 4;
        std::vector<std::uint32_t> picture;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 130; ++x)
                picture.push_back(px[y * stride + x] & 0xFFFFFF);
        cairo_surface_destroy(surface);
        static_cast<TSeen*>(data)->Pictures.push_back(std::move(picture));
    };
    ASSERT_EQ(lib.ScriptStart("expect focus WidthBox\nclick TextWrapCB\nexpect focus TextWrapCB\nclick BtnExit\n",
                              "test", onLine, &seen),
              0);
    EXPECT_EQ(lib.Dlg(0), ZemtarResultExit);
    EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
    ASSERT_GE(seen.Pictures.size(), 3u);
    // Focused at first; then the check box has the focus.
    EXPECT_NE(seen.Pictures[0], seen.Pictures[2]);
}

// A host that runs GTK: while the dialog shows for a person, the host's GLib
// sources keep running and its window keeps drawing, but takes no input.
TEST_F(GtkHost, ModalDialogKeepsTheHostDrawingAndTakesItsInput)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkWidget* host = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* button = gtk_button_new_with_label("Host");
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, 100, 50);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), area, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(host), box);
    gtk_window_move(GTK_WINDOW(host), 400, 300);
    gtk_widget_show_all(host);
    struct TState {
        GtkWidget* Host;
        GtkWidget* Button;
        GtkWidget* Area;
        int Clicks = 0, Draws = 0, Ticks = 0;
        bool Transient = false, Modal = false, SawDialog = false;
    } state{host, button, area};
    g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget*, TState* s) { ++s->Clicks; }), &state);
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, TState* s) -> gboolean {
                         ++s->Draws;
                         return FALSE;
                     }),
                     &state);
    while (gtk_events_pending())
        gtk_main_iteration();

    // The person: once the dialog shows, a click on the host's button and
    // then Esc into the dialog, through the display's real input path.
    guint tick = g_timeout_add(
        30,
        +[](gpointer data) -> gboolean {
            auto* s = static_cast<TState*>(data);
            ++s->Ticks;
            gtk_widget_queue_draw(s->Area);
            GtkWindow* dialog = LibraryWindow();
            if (!dialog || s->Ticks < 3)
                return G_SOURCE_CONTINUE;
            Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
            if (!s->SawDialog) {
                s->SawDialog = true;
                s->Transient = gtk_window_get_transient_for(dialog) == GTK_WINDOW(s->Host);
                s->Modal = gtk_window_get_modal(dialog);
                int hx = 0, hy = 0;
                gdk_window_get_origin(gtk_widget_get_window(s->Button), &hx, &hy);
                GtkAllocation a;
                gtk_widget_get_allocation(s->Button, &a);
                XTestFakeMotionEvent(x, -1, hx + a.x + a.width / 2, hy + a.y + a.height / 2, CurrentTime);
                XTestFakeButtonEvent(x, 1, True, CurrentTime);
                XTestFakeButtonEvent(x, 1, False, CurrentTime);
                XFlush(x);
                return G_SOURCE_CONTINUE;
            }
            XSetInputFocus(x, GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(dialog))), RevertToParent, CurrentTime);
            const KeyCode esc = XKeysymToKeycode(x, XK_Escape);
            XTestFakeKeyEvent(x, esc, True, CurrentTime);
            XTestFakeKeyEvent(x, esc, False, CurrentTime);
            XFlush(x);
            return G_SOURCE_CONTINUE;
        },
        &state);

    int result = 0;
    {
        TGtkLibrary lib;
        lib.AutoOpen(0);
        lib.Frame();
        // No script: a person's dialog, which only the Esc above ends.
        result = lib.Dlg(0);
    }
    g_source_remove(tick);
    EXPECT_EQ(result, ZemtarResultExit);
    EXPECT_TRUE(state.SawDialog);
    EXPECT_TRUE(state.Transient) << "the dialog stands over the host's window";
    EXPECT_TRUE(state.Modal);
    EXPECT_EQ(state.Clicks, 0) << "the host's window took input under the modal dialog";
    EXPECT_GE(state.Draws, 2) << "the host's window did not draw while the dialog showed";
    gtk_widget_destroy(host);
}

// The window a host names stands under the dialog (WM_TRANSIENT_FOR, which a
// window manager keeps the dialog over and modal to): one of the host's own
// GTK, or another toolkit's, found by its X11 id. None named, or one that is
// gone, leaves the owner that the host's GTK windows give, as before.
TEST_F(GtkHost, DialogStandsOverTheWindowTheHostNames)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    auto xidOf = [](GtkWidget* w) { return GDK_WINDOW_XID(gtk_widget_get_window(w)); };
    GtkWidget* first = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* second = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(first);
    gtk_widget_show(second);
    // Another toolkit's window: plain Xlib, which GDK knows nothing of.
    const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 20, 20, 50, 50, 0, 0, 0);
    XMapWindow(x, other);
    // Inside it, as a toolkit hands over its document's inner window.
    const Window inner = XCreateSimpleWindow(x, other, 5, 5, 20, 20, 0, 0, 0);
    const Window innermost = XCreateSimpleWindow(x, inner, 2, 2, 10, 10, 0, 0, 0);
    XMapWindow(x, inner);
    XMapWindow(x, innermost);
    const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 20, 20, 50, 50, 0, 0, 0);
    XDestroyWindow(x, gone);
    XSync(x, False);
    while (gtk_events_pending())
        gtk_main_iteration();

    // What stands under the dialog when the host names no window.
    auto ownerOf = [&](Window given) -> Window {
        TGtkLibrary lib;
        EXPECT_NE(lib.SetHostWindow, nullptr);
        if (lib.SetHostWindow)
            lib.SetHostWindow(given);
        lib.AutoOpen(0);
        lib.Frame();
        struct TSeen {
            Display* X;
            Window Dialog = 0, Owner = 0;
        } seen{x};
        EXPECT_EQ(lib.ScriptStart(
                      "click BtnExit\n", "test",
                      +[](void* out, const char*) {
                          auto* s = static_cast<TSeen*>(out);
                          if (GtkWindow* w = LibraryWindow(); w && !s->Dialog) {
                              s->Dialog = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(w)));
                              XGetTransientForHint(s->X, s->Dialog, &s->Owner);
                          }
                      },
                      &seen),
                  0);
        EXPECT_EQ(lib.Dlg(0), ZemtarResultExit);
        EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
        EXPECT_NE(seen.Dialog, 0u);
        // Once the showing ends the dialog stands over nothing.
        Window after = 0;
        EXPECT_FALSE(seen.Dialog && XGetTransientForHint(x, seen.Dialog, &after)) << after;
        return seen.Owner;
    };
    const Window usual = ownerOf(0);
    ASSERT_TRUE(usual == xidOf(first) || usual == xidOf(second)) << usual;
    // The host's other window, which the dialog would not stand over by itself.
    const Window named = usual == xidOf(first) ? xidOf(second) : xidOf(first);
    const struct {
        const char* what;
        Window given, owner;
    } cases[] = {
        {"a window of the host's GTK", named, named},
        {"another toolkit's window", other, other},
        {"a window inside another toolkit's window", innermost, other},
        {"a window that is gone", gone, usual},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ownerOf(c.given), c.owner) << c.what;
    XDestroyWindow(x, other);
    gtk_widget_destroy(first);
    gtk_widget_destroy(second);
    while (gtk_events_pending())
        gtk_main_iteration();
}

// A hint is a popup of the dialog's window that never takes the focus, so
// that a display which places windows only relative to another (Wayland)
// shows it by its control and typed keys stay in the dialog.
TEST_F(GtkHost, HintIsAFocuslessPopupOfItsForm)
{
    TGtkLibrary lib;
    lib.AutoOpen(0);
    lib.Frame();
    struct TSeen {
        bool Found = false, Popup = false, TakesFocus = true, FocusOnMap = true, OverDialog = false;
    } seen;
    ASSERT_EQ(lib.ScriptStart(
                  "rest WidthBtn\nexpect hint \"Set width of frame\"\nclick BtnExit\n", "test",
                  +[](void* data, const char* line) {
                      auto* s = static_cast<TSeen*>(data);
                      if (std::string(line) != "    > expect hint \"Set width of frame\"")
                          return;
                      GList* all = gtk_window_list_toplevels();
                      for (GList* l = all; l; l = l->next) {
                          auto* w = GTK_WINDOW(l->data);
                          if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(w)), "ZemtarHint") ||
                              !gtk_widget_get_visible(GTK_WIDGET(w)))
                              continue;
                          s->Found = true;
                          s->Popup = gtk_window_get_window_type(w) == GTK_WINDOW_POPUP;
                          s->TakesFocus = gtk_window_get_accept_focus(w);
                          s->FocusOnMap = gtk_window_get_focus_on_map(w);
                          s->OverDialog = gtk_window_get_transient_for(w) == LibraryWindow();
                      }
                      g_list_free(all);
                  },
                  &seen),
              0);
    EXPECT_EQ(lib.Dlg(0), ZemtarResultExit);
    EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
    ASSERT_TRUE(seen.Found);
    EXPECT_TRUE(seen.Popup);
    EXPECT_FALSE(seen.TakesFocus);
    EXPECT_FALSE(seen.FocusOnMap);
    EXPECT_TRUE(seen.OverDialog);
}

// The host asks for the dialog again while it shows, from another of its
// windows, which has the focus: no second showing, and the one running comes
// to the front with the focus (which the script's next line reads back).
TEST_F(GtkHost, DialogAskedForAgainWhileItShowsComesToTheFront)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(other), 300, 300);
    gtk_widget_show(other);
    while (gtk_events_pending())
        gtk_main_iteration();
    TGtkLibrary lib;
    lib.AutoOpen(0);
    lib.Frame();
    struct TState {
        TGtkLibrary* Lib;
        GtkWidget* Other;
        int Nested = -1;
        bool OtherHadFocus = false, DialogGotFocus = false;
    } state{&lib, other};
    ASSERT_EQ(lib.ScriptStart(
                  "print focus\nexpect active ZemtarDlg\nclick BtnExit\n", "test",
                  +[](void* data, const char* line) {
                      auto* s = static_cast<TState*>(data);
                      if (std::string(line) != "    > expect active ZemtarDlg" || s->Nested != -1)
                          return;
                      Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
                      const Window w = GDK_WINDOW_XID(gtk_widget_get_window(s->Other));
                      XSetInputFocus(x, w, RevertToParent, CurrentTime);
                      XSync(x, False);
                      Window focus = 0;
                      int revert = 0;
                      XGetInputFocus(x, &focus, &revert);
                      s->OtherHadFocus = focus == w;
                      s->Nested = s->Lib->Dlg(0);
                      // The server's focus, at once: in the dialog's window
                      // or one GDK made inside it.
                      gdk_display_flush(gdk_display_get_default());
                      XSync(x, False);
                      XGetInputFocus(x, &focus, &revert);
                      const Window dialog = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(LibraryWindow())));
                      Window root = 0, parent = 0, *kids = nullptr;
                      unsigned n = 0;
                      if (focus != dialog && focus > PointerRoot && XQueryTree(x, focus, &root, &parent, &kids, &n)) {
                          if (kids)
                              XFree(kids);
                          focus = parent;
                      }
                      s->DialogGotFocus = focus == dialog;
                  },
                  &state),
              0);
    EXPECT_EQ(lib.Dlg(0), ZemtarResultExit);
    EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
    EXPECT_TRUE(state.OtherHadFocus);
    EXPECT_EQ(state.Nested, 0);
    EXPECT_TRUE(state.DialogGotFocus);
    gtk_widget_destroy(other);
}

// A host that ties a lock of its own to GDK's holds it while its code runs,
// and so while it calls the library; GDK takes it around each event. The
// dialog's loop lets go of it while it iterates, as GTK's own nested loops
// do: no taking it while it is held (a deadlock with a plain mutex), no
// letting go of it while it is not (an office aborts), and it is held again
// when the dialog returns.
TEST_F(GtkHost, DialogLetsGoOfTheHostsLockWhileItWaits)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    struct TLock {
        bool Held = false;
        int Faults = 0, Released = 0;
    };
    static TLock lock;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_threads_set_lock_functions(
        +[] {
            lock.Faults += lock.Held;
            lock.Held = true;
        },
        +[] {
            lock.Faults += !lock.Held;
            lock.Held = false;
            ++lock.Released;
        });
    gdk_threads_enter();
    G_GNUC_END_IGNORE_DEPRECATIONS
    {
        TGtkLibrary lib;
        lib.AutoOpen(0);
        lib.Frame();
        EXPECT_EQ(lib.Play(kWidthScript), ZemtarResultExit);
        EXPECT_FALSE(lib.Failed) << lib.Error;
        EXPECT_TRUE(lock.Held);
        lib.AutoRemove();
        lib.Dispatch();
        EXPECT_TRUE(lock.Held);
    }
    EXPECT_EQ(lock.Faults, 0);
    EXPECT_GT(lock.Released, 0);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_threads_leave();
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// A person's F1 opens the page of the focused control in the desktop's
// browser: xdg-open, found on PATH (here a stand-in that notes what it was
// given), with the help file's URL, its path percent-encoded, at the
// control's anchor. A script's F1 opens nothing (the office test shows it),
// and a script that has run and finished leaves the dialog a person's again:
// the person's showing waits for the person, whose F1 opens the browser.
TEST_F(GtkHost, HelpOpensInTheBrowserForAPersonAfterAScriptFinished)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    zemtar_test::TTempDir bin;
    const fs::path opened = bin.Path() / "opened.txt";
    {
        std::ofstream viewer(bin.Path() / "xdg-open");
        viewer << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(bin.Path() / "xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.Path().string() + ":" + path).c_str(), 1);

    struct TState {
        fs::path Opened;
        int Ticks = 0;
        bool Pressed = false;
    } state{opened};
    auto person = [&state] {
        return g_timeout_add(
            30,
            +[](gpointer data) -> gboolean {
                auto* s = static_cast<TState*>(data);
                GtkWindow* dialog = LibraryWindow();
                if (!dialog || ++s->Ticks < 3)
                    return G_SOURCE_CONTINUE;
                // F1 once; Esc once the browser was asked, or after ten seconds.
                if (!s->Pressed) {
                    s->Pressed = true;
                    PressKey(dialog, XK_F1);
                } else if (fs::exists(s->Opened) || s->Ticks > 330) {
                    PressKey(dialog, XK_Escape);
                }
                return G_SOURCE_CONTINUE;
            },
            &state);
    };
    int result = 0;
    fs::path dir;
    {
        TGtkLibrary lib(true, "help and #1", true);
        dir = lib.Dir() / "help and #1";
        lib.AutoOpen(0);
        lib.Frame();
        EXPECT_EQ(lib.Play("tab TabSet1 4\nclick HelpBtn\ntab TabSet1 0\nkey Enter\n"), ZemtarResultApply);
        EXPECT_FALSE(lib.Failed) << lib.Error;
        const guint tick = person();
        result = lib.Dlg(0);
        g_source_remove(tick);
        EXPECT_EQ(lib.ScriptError(), std::string()) << "the person's showing was taken for the script's";
    }
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(result, ZemtarResultExit);
    std::ifstream in(opened);
    std::string line, more;
    std::getline(in, line);
    // The focused control is the width list, whose page is the width's.
    std::string url = "file://" + dir.string() + "/help/width.html#width";
    for (std::size_t at; (at = url.find(' ')) != std::string::npos;)
        url.replace(at, 1, "%20");
    url.replace(url.rfind("#1"), 2, "%231");
    EXPECT_EQ(line, url);
    EXPECT_FALSE(std::getline(in, more)) << more;
}

// The host's main thread owns GTK's main context (its loop runs there); the
// library, called from another thread, never touches GTK and never aborts.
TEST_F(GtkHost, DialogOnAThreadThatCannotOwnTheMainContextIsRefused)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    ASSERT_TRUE(g_main_context_acquire(nullptr));
    int result = -1, state = 0;
    std::thread caller([&] {
        TGtkLibrary lib;
        lib.AutoOpen(0);
        lib.Frame();
        result = lib.Dlg(0);
        state = 1;
    });
    caller.join();
    g_main_context_release(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(LibraryWindow(), nullptr);
}

// The library's thread owned the context when the dialog was made, and
// another thread owns it when the dialog is asked for.
TEST_F(GtkHost, DialogRefusedWhileAnotherThreadOwnsTheMainContext)
{
    TGtkLibrary lib;
    lib.AutoOpen(0);
    lib.Frame();
    ASSERT_TRUE(ModuleLoaded(lib.Dir()));
    std::atomic<int> phase{0};
    std::thread owner([&] {
        g_main_context_acquire(nullptr);
        phase = 1;
        while (phase != 2)
            std::this_thread::yield();
        g_main_context_release(nullptr);
    });
    while (phase != 1)
        std::this_thread::yield();
    EXPECT_EQ(lib.Dlg(0), 0);
    phase = 2;
    owner.join();
    // Once the context is free again the dialog shows as before.
    EXPECT_EQ(lib.Play("click BtnExit\n"), ZemtarResultExit);
    EXPECT_FALSE(lib.Failed) << lib.Error;
}

// A host whose idle work never runs out (an office's keeps its main context
// pending): a dispatch of the library's messages returns all the same, and a
// script playing the user still gets its turn in the dialog's loop.
TEST_F(GtkHost, LoopsEndWhileTheHostsIdleWorkNeverRunsOut)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // A hang fails the test rather than the whole run.
    signal(
        SIGALRM, +[](int) {
            static const char said[] = "the library's loop never returned\n";
            (void)!write(2, said, sizeof said - 1);
            _exit(1);
        });
    alarm(20);
    int idles = 0;
    const guint idle = g_idle_add(
        +[](gpointer n) -> gboolean {
            ++*static_cast<int*>(n);
            return G_SOURCE_CONTINUE;
        },
        &idles);
    {
        TGtkLibrary lib;
        lib.AutoOpen(0);
        lib.Frame();
        lib.Dispatch();
        EXPECT_EQ(lib.Play(kWidthScript), ZemtarResultExit);
        EXPECT_FALSE(lib.Failed) << lib.Error;
        lib.Dispatch();
        lib.AutoRemove();
        lib.Dispatch();
    }
    alarm(0);
    g_source_remove(idle);
    EXPECT_GT(idles, 0) << "the host's idle work ran under the library's loops";
}

// Without the module beside it (a machine without GTK), or when asked to,
// the library serves headless on a display all the same.
TEST_F(GtkHost, WithoutTheModuleOrWhenToldTheLibraryIsHeadless)
{
    for (bool withModule : {false, true}) {
        if (withModule)
            setenv("ZEMTAR_BACKEND", "headless", 1);
        TGtkLibrary lib(withModule);
        lib.AutoOpen(0);
        lib.Frame();
        EXPECT_EQ(lib.Play(kWidthScript), ZemtarResultExit) << "module " << withModule;
        EXPECT_FALSE(lib.Failed) << lib.Error;
        EXPECT_FALSE(ModuleLoaded(lib.Dir())) << "module " << withModule;
    }
}

// An X server that takes every connection and never answers: a listening
// socket that no one reads, on TCP (DISPLAY 127.0.0.1:N) or where a local
// server listens first, the abstract socket (DISPLAY :N).
class TSilentServer {
public:
    explicit TSilentServer(bool tcp)
    {
        for (int number = 90; number < 190 && fd_ < 0; ++number) {
            const int fd = socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            bool bound = false;
            if (tcp) {
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            } else {
                const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::memcpy(address.sun_path + 1, path.c_str(), path.size());
                bound = bind(fd, reinterpret_cast<sockaddr*>(&address),
                             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
            }
            if (bound && listen(fd, 8) == 0) {
                fd_ = fd;
                display_ = (tcp ? "127.0.0.1:" : ":") + std::to_string(number);
            } else {
                close(fd);
            }
        }
    }
    ~TSilentServer()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    const std::string& Name() const { return display_; }

private:
    int fd_ = -1;
    std::string display_;
};

// The library waits a bounded time for such a server's first answer, never
// hands the display to GTK, and serves headless; asked for GTK by name, it
// says why.
TEST(SilentDisplay, LibraryWaitsBoundedAndServesHeadless)
{
    // The hang this guards against would otherwise hold the suite.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::fprintf(stderr, "the library still waits for a display that never answers\n");
        std::_Exit(1);
    }).detach();
    unsetenv("WAYLAND_DISPLAY");
    const struct {
        bool Tcp;
        const char* Backend;
    } cases[] = {{true, "gtk"}, {false, "gtk"}, {true, nullptr}};
    for (const auto& c : cases) {
        TSilentServer server(c.Tcp);
        ASSERT_FALSE(server.Name().empty());
        setenv("DISPLAY", server.Name().c_str(), 1);
        if (c.Backend)
            setenv("ZEMTAR_BACKEND", c.Backend, 1);
        else
            unsetenv("ZEMTAR_BACKEND");
        TGtkLibrary lib;
        const std::string said = zemtar_test::ErrorOutputOf([&] { lib.AutoOpen(0); });
        if (c.Backend)
            EXPECT_NE(said.find("the X server at " + server.Name() + " did not answer"), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
        lib.Frame();
        EXPECT_EQ(lib.Play(kWidthScript), ZemtarResultExit) << server.Name();
        EXPECT_FALSE(lib.Failed) << lib.Error;
        EXPECT_EQ(gdk_display_get_default(), nullptr) << "GTK was given " << server.Name();
    }
}

} // namespace
