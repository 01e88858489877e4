// The dialog on a desktop with a window manager, as a person meets it: what
// each window's frame offers (_NET_WM_ALLOWED_ACTIONS), which window each
// stands over (WM_TRANSIENT_FOR) and where the About box first shows, and
// the window manager's close requests, read and sent through Xlib. Run by
// under-window-manager.sh, which starts the window manager on a display of
// its own; without one the tests are skipped.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GtkLibrary.h"

namespace {

Display* theX = nullptr;

// The window manager runs once it names its check window on the root.
bool WindowManagerRuns()
{
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(theX, "_NET_SUPPORTING_WM_CHECK", False);
    XGetWindowProperty(theX, DefaultRootWindow(theX), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &left, &data);
    if (data)
        XFree(data);
    return n == 1;
}

std::set<std::string> AllowedActions(Window w)
{
    std::set<std::string> out;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(theX, w, XInternAtom(theX, "_NET_WM_ALLOWED_ACTIONS", False), 0, 64, False, XA_ATOM, &type,
                           &format, &n, &left, &data) == Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < n; ++i)
            if (char* name = XGetAtomName(theX, atoms[i])) {
                out.insert(std::string(name).substr(std::string("_NET_WM_ACTION_").size()));
                XFree(name);
            }
        XFree(data);
    }
    return out;
}

// The functions a window asks its frame to offer (_MOTIF_WM_HINTS), as bits:
// 1 all but those named, 2 resize, 4 move, 8 minimise, 16 maximise,
// 32 close; -1 where it asks nothing.
long FrameFunctions(Window w)
{
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom hints = XInternAtom(theX, "_MOTIF_WM_HINTS", False);
    long out = -1;
    if (XGetWindowProperty(theX, w, hints, 0, 5, False, hints, &type, &format, &n, &left, &data) == Success && data) {
        const auto* v = reinterpret_cast<const long*>(data);
        if (n >= 2 && (v[0] & 1))
            out = v[1];
        XFree(data);
    }
    return out;
}

// Our visible window of that title, once the window manager manages it.
Window Shown(const char* title)
{
    for (int wait = 0; wait < 100; ++wait) {
        GList* all = gtk_window_list_toplevels();
        Window found = 0;
        for (GList* l = all; l; l = l->next) {
            GtkWidget* w = GTK_WIDGET(l->data);
            if (gtk_widget_get_visible(w) && g_strcmp0(gtk_window_get_title(GTK_WINDOW(w)), title) == 0 &&
                gtk_widget_get_window(w))
                found = GDK_WINDOW_XID(gtk_widget_get_window(w));
        }
        g_list_free(all);
        if (found && !AllowedActions(found).empty())
            return found;
        usleep(20000);
    }
    return 0;
}

Window OwnerOf(Window w)
{
    Window owner = 0;
    XGetTransientForHint(theX, w, &owner);
    return owner;
}

// The client's place and size on the screen.
struct TRect {
    int X = 0, Y = 0, W = 0, H = 0;
};
TRect PlaceOf(Window w)
{
    TRect r;
    Window child = 0;
    XWindowAttributes a{};
    XGetWindowAttributes(theX, w, &a);
    XTranslateCoordinates(theX, w, DefaultRootWindow(theX), 0, 0, &r.X, &r.Y, &child);
    r.W = a.width;
    r.H = a.height;
    return r;
}

// What the window manager sends when a person clicks a title bar's close
// button.
void AskToClose(Window w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(theX, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(theX, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(theX, w, False, NoEventMask, &e);
    XSync(theX, False);
}

// Between the script's lines: what the host does as a line is about to play.
struct TSteps {
    std::vector<std::pair<std::string, std::function<void()>>> At;
    static void OnLine(void* data, const char* line)
    {
        for (auto& [text, step] : static_cast<TSteps*>(data)->At)
            if (std::string(line) == "    > " + text && step) {
                auto run = std::move(step);
                step = nullptr;
                // A window gone meanwhile is no error of the host's.
                gdk_x11_display_error_trap_push(gdk_display_get_default());
                run();
                gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
            }
    }
};

class GtkDesktop : public TOnTheTestDisplay {
protected:
    void SetUp() override
    {
        TOnTheTestDisplay::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        theX = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        if (!WindowManagerRuns())
            GTEST_SKIP() << "no window manager runs on the test display";
    }
    int Play(TGtkLibrary& lib, const char* script, TSteps& steps)
    {
        lib.AutoOpen(0);
        lib.Frame();
        EXPECT_EQ(lib.ScriptStart(script, "test", &TSteps::OnLine, &steps), 0);
        const int result = lib.Dlg(0);
        EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
        return result;
    }
};

// The dialog and the About box have no close box and a fixed dialog frame:
// they ask the frame to offer moving them and nothing else. The removal
// question has a close box, and no more. The About box and the question stand over the
// dialog, and the About box first shows centred over it, wherever it is.
TEST_F(GtkDesktop, FramesOfferOnlyTheFormsBoxesAndStandOverTheDialog)
{
    TGtkLibrary lib;
    // The dialog away from the screen's centre, where the About box would
    // show by itself.
    {
        std::ofstream ini(lib.Dir() / "ZEMTAR.INI");
        ini << "[Zemtar]\nLeft=40\nTop=60\nShowHints=1\n";
    }
    struct TSeen {
        Window Dialog = 0, About = 0, Question = 0;
        std::set<std::string> DialogActions, AboutActions, QuestionActions;
        Window AboutOwner = 0, QuestionOwner = 0;
        long DialogFunctions = 0, AboutFunctions = 0, QuestionFunctions = 0;
        TRect DialogPlace, AboutPlace;
    } seen;
    TSteps steps;
    steps.At = {
        {"tab TabSet1 4",
         [&] {
             seen.Dialog = Shown("Ondrik Zemtar");
             seen.DialogActions = AllowedActions(seen.Dialog);
             seen.DialogFunctions = FrameFunctions(seen.Dialog);
             seen.DialogPlace = PlaceOf(seen.Dialog);
         }},
        {"key Enter",
         [&] {
             seen.About = Shown("About");
             seen.AboutActions = AllowedActions(seen.About);
             seen.AboutFunctions = FrameFunctions(seen.About);
             seen.AboutOwner = OwnerOf(seen.About);
             seen.AboutPlace = PlaceOf(seen.About);
         }},
        {"click MessageDlg.Yes",
         [&] {
             seen.Question = Shown("Confirm");
             seen.QuestionActions = AllowedActions(seen.Question);
             seen.QuestionFunctions = FrameFunctions(seen.Question);
             seen.QuestionOwner = OwnerOf(seen.Question);
         }},
    };
    // The About box covers the dialog but for its edges: its own Exit (here
    // Enter) sends it away.
    EXPECT_EQ(Play(lib, "tab TabSet1 4\nclick AboutBtn\nkey Enter\ntab TabSet1 0\nclick BtnExit\n", steps),
              ZemtarResultExit);
    // The next showing, on the same forms.
    EXPECT_EQ(
        lib.ScriptStart("tab TabSet1 0\nclick BtnRemove\nclick MessageDlg.Yes\n", "test", &TSteps::OnLine, &steps), 0);
    EXPECT_EQ(lib.Dlg(1), ZemtarResultRemove);
    EXPECT_EQ(lib.ScriptFinish(), 0) << lib.ScriptError();
    ASSERT_NE(seen.Dialog, 0u);
    ASSERT_NE(seen.About, 0u);
    ASSERT_NE(seen.Question, 0u);
    // What the windows ask for: to be moved, and the question to be closed.
    EXPECT_EQ(seen.DialogFunctions, 4);
    EXPECT_EQ(seen.AboutFunctions, 4);
    EXPECT_EQ(seen.QuestionFunctions, 4 | 32);
    // What the window manager offers: no resizing or maximising of a fixed
    // dialog frame. (Openbox keeps its close and minimise buttons whatever
    // a window asks; a close request then does nothing, as the next test shows.)
    for (const auto* actions : {&seen.DialogActions, &seen.AboutActions, &seen.QuestionActions}) {
        EXPECT_TRUE(actions->count("MOVE"));
        for (const char* never : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
            EXPECT_FALSE(actions->count(never)) << never;
    }
    EXPECT_EQ(seen.AboutOwner, seen.Dialog);
    EXPECT_EQ(seen.QuestionOwner, seen.Dialog);
    // Centred over the dialog's client area, give or take the frames'
    // difference in size.
    const int dx = (seen.DialogPlace.X + seen.DialogPlace.W / 2) - (seen.AboutPlace.X + seen.AboutPlace.W / 2);
    const int dy = (seen.DialogPlace.Y + seen.DialogPlace.H / 2) - (seen.AboutPlace.Y + seen.AboutPlace.H / 2);
    EXPECT_LE(std::abs(dx), 8) << seen.DialogPlace.X << "," << seen.DialogPlace.Y << " " << seen.AboutPlace.X << ","
                               << seen.AboutPlace.Y;
    EXPECT_LE(std::abs(dy), 8) << seen.DialogPlace.Y << " " << seen.AboutPlace.Y;
    EXPECT_LT(seen.AboutPlace.X, 200) << "the About box shows over the dialog, not at the screen's centre";
}

// The window manager's close request (a title bar's close button) ends
// nothing: the dialog and the About box have no close box. The
// showing goes on and ends as the person chooses.
TEST_F(GtkDesktop, CloseRequestsLeaveFormsWithoutACloseBoxOpen)
{
    TGtkLibrary lib;
    TSteps steps;
    Window dialog = 0, about = 0;
    steps.At = {
        {"print focus",
         [&] {
             dialog = Shown("Ondrik Zemtar");
             AskToClose(dialog);
         }},
        {"expect AboutBox.visible true",
         [&] {
             about = Shown("About");
             AskToClose(about);
         }},
    };
    EXPECT_EQ(Play(lib,
                   "print focus\nexpect ZemtarDlg.visible true\ntab TabSet1 4\nclick AboutBtn\n"
                   "expect AboutBox.visible true\nexpect active AboutBox\nkey Enter\nexpect active ZemtarDlg\n"
                   "tab TabSet1 0\nclick BtnApply\n",
                   steps),
              ZemtarResultApply);
    EXPECT_NE(dialog, 0u);
    EXPECT_NE(about, 0u);
    // Nothing left the dialog as Exit would: no place was saved.
    EXPECT_FALSE(fs::exists(lib.Dir() / "ZEMTAR.INI"));
}

// A window inside another toolkit's top-level one, handed over as the host's
// window: the dialog stands over the top-level window that the window
// manager manages, not over its frame nor the inner window.
TEST_F(GtkDesktop, DialogStandsOverTheTopLevelOfTheWindowNamed)
{
    const Window outer = XCreateSimpleWindow(theX, DefaultRootWindow(theX), 300, 200, 200, 150, 0, 0, 0);
    const Window inner = XCreateSimpleWindow(theX, outer, 10, 10, 50, 50, 0, 0, 0);
    XMapWindow(theX, inner);
    XMapWindow(theX, outer);
    XSync(theX, False);
    // Managed: the window manager put it in a frame of its own.
    for (int wait = 0; wait < 100 && AllowedActions(outer).empty(); ++wait)
        usleep(20000);
    ASSERT_FALSE(AllowedActions(outer).empty());
    Window root = 0, frame = 0, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(theX, outer, &root, &frame, &kids, &n);
    if (kids)
        XFree(kids);
    EXPECT_NE(frame, root) << "the window manager reparents";
    TGtkLibrary lib;
    ASSERT_NE(lib.SetHostWindow, nullptr);
    lib.SetHostWindow(inner);
    Window owner = 0;
    TSteps steps;
    steps.At = {{"print focus", [&] { owner = OwnerOf(Shown("Ondrik Zemtar")); }}};
    EXPECT_EQ(Play(lib, "print focus\nclick BtnExit\n", steps), ZemtarResultExit);
    EXPECT_EQ(owner, outer);
    XDestroyWindow(theX, outer);
    XSync(theX, False);
}

} // namespace
