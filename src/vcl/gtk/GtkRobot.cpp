// Automation on GTK: the user is played with real input through XTEST, the
// X server's own input path (GDK's test functions deliver nothing under a
// server without a window manager), and what the widgets show is read back.
// Where a window manager would act (focusing a window clicked into, closing
// it from its close box, moving it by its caption) the robot asks the X
// server as a window manager does.
#include "vcl/gtk/GtkBackend.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <algorithm>

namespace vcl::gtk {

namespace {

constexpr int kDeliverBudget = 1000;

// Runs GTK's main context while waiting holds, for a second at most, with a
// wake-up now and then to look again.
template <class F>
void IterateWhile(F&& waiting)
{
    const gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
    guint tick = g_timeout_add(
        20, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (waiting() && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
}

// A window manager that gives the focus itself, as it decides.
bool WindowManagerFocuses(GtkWidget* widget)
{
    return gdk_x11_screen_supports_net_wm_hint(gtk_widget_get_screen(widget),
                                               gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
}

Display* XDisplay()
{
    GdkDisplay* d = gdk_display_get_default();
    return d && GDK_IS_X11_DISPLAY(d) && !DisplayLost() ? gdk_x11_display_get_xdisplay(d) : nullptr;
}

bool HaveXTest(Display* x)
{
    static Display* checked = nullptr;
    static bool have = false;
    if (checked != x) {
        int event = 0, error = 0, major = 0, minor = 0;
        have = XTestQueryExtension(x, &event, &error, &major, &minor) != False;
        checked = x;
    }
    return have;
}

// 0 for a window of another kind of display (Wayland), which has no id.
Window XidOf(GtkWidget* window)
{
    GdkWindow* w = gtk_widget_get_window(window);
    return w && GDK_IS_X11_WINDOW(w) ? GDK_WINDOW_XID(w) : 0;
}

KeySym SymOf(TKey key, char letter)
{
    switch (key) {
    case TKey::Enter:
        return XK_Return;
    case TKey::Escape:
        return XK_Escape;
    case TKey::Tab:
        return XK_Tab;
    case TKey::Space:
        return XK_space;
    case TKey::Up:
        return XK_Up;
    case TKey::Down:
        return XK_Down;
    case TKey::Left:
        return XK_Left;
    case TKey::Right:
        return XK_Right;
    case TKey::PageUp:
        return XK_Page_Up;
    case TKey::PageDown:
        return XK_Page_Down;
    case TKey::Backspace:
        return XK_BackSpace;
    case TKey::F1:
        return XK_F1;
    case TKey::F4:
        return XK_F4;
    case TKey::Letter:
        if (letter == '.')
            return XK_period;
        if (letter == '-')
            return XK_minus;
        if (letter >= 'A' && letter <= 'Z')
            return XK_a + (letter - 'A');
        if (letter >= 'a' && letter <= 'z')
            return XK_a + (letter - 'a');
        if (letter >= '0' && letter <= '9')
            return XK_0 + (letter - '0');
        return NoSymbol;
    default:
        return NoSymbol;
    }
}

TFormPeer* FormPeerOf(TControl& control)
{
    TForm* form = Host().ParentForm(control);
    return form ? dynamic_cast<TFormPeer*>(TPeer::Of(form)) : nullptr;
}

GtkWidget* ComboMenu(GtkWidget* combo)
{
    AtkObject* a = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(combo));
    GtkWidget* menu = a && GTK_IS_ACCESSIBLE(a) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(a)) : nullptr;
    return menu && GTK_IS_MENU(menu) ? menu : nullptr;
}

bool PopupShown(GtkWidget* combo)
{
    gboolean shown = FALSE;
    g_object_get(combo, "popup-shown", &shown, nullptr);
    return shown;
}

} // namespace

bool HasInputFocus(GtkWidget* window)
{
    Display* x = XDisplay();
    const Window xid = XidOf(window);
    if (!x || !xid)
        return gtk_window_is_active(GTK_WINDOW(window));
    Window focus = 0, root = 0, parent = 0, *kids = nullptr;
    int revert = 0;
    unsigned n = 0;
    XGetInputFocus(x, &focus, &revert);
    if (focus == xid)
        return true;
    // GDK may focus a window of its own inside the toplevel. The focused
    // window may be gone by now (a form that just closed): asked under
    // GDK's error trap, which would otherwise end the host.
    if (focus == None || focus == PointerRoot)
        return false;
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    const Status listed = XQueryTree(x, focus, &root, &parent, &kids, &n);
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
    if (kids)
        XFree(kids);
    return listed && !failed && parent == xid;
}

TGtkRobot::TGtkRobot() { theRobot = this; }

TGtkRobot::~TGtkRobot()
{
    if (theRobot == this)
        theRobot = nullptr;
    if (markerWindow_)
        gtk_widget_destroy(markerWindow_);
}

std::string TGtkRobot::Ready()
{
    Display* x = XDisplay();
    if (!x)
        return "automation on GTK needs an X display";
    if (!HaveXTest(x))
        return "the X display has no XTEST extension";
    return {};
}

gboolean TGtkRobot::OnMarker(GtkWidget*, GdkEventProperty* event, TGtkRobot* self)
{
    Display* x = XDisplay();
    const Atom marker = x ? XInternAtom(x, "_ZEMTAR_MARKER", False) : None;
    if (!x || gdk_x11_atom_to_xatom(event->atom) != marker)
        return FALSE;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, GDK_WINDOW_XID(event->window), marker, 0, 1, False, XA_INTEGER, &type, &format, &n,
                           &after, &data) == Success &&
        data) {
        if (n == 1 && format == 32)
            self->markerSeen_ = std::max(self->markerSeen_, static_cast<unsigned long>(*reinterpret_cast<long*>(data)));
        XFree(data);
    }
    return TRUE;
}

// Handles every event the server has sent so far, and what they cause. GDK
// holds pointer events back until its next frame, so no event being pending
// proves nothing: a property change of our own, which the server sends
// after everything before it, marks when all has come through.
bool TGtkRobot::Deliver(bool sure)
{
    Display* x = XDisplay();
    if (!sure && (!x || XNextRequest(x) <= syncedRequest_))
        return false;
    bool handled = false;
    if (x && !markerWindow_) {
        markerWindow_ = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_widget_add_events(markerWindow_, GDK_PROPERTY_CHANGE_MASK);
        g_signal_connect(markerWindow_, "property-notify-event", G_CALLBACK(&TGtkRobot::OnMarker), this);
        gtk_widget_realize(markerWindow_);
    }
    THostLockReleased unlocked;
    for (int round = 0; round < 100; ++round) {
        if (x) {
            const unsigned long serial = ++markerSent_;
            const long value = static_cast<long>(serial);
            XChangeProperty(x, GDK_WINDOW_XID(gtk_widget_get_window(markerWindow_)),
                            XInternAtom(x, "_ZEMTAR_MARKER", False), XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
            gdk_display_flush(gdk_display_get_default());
            // A wake-up now and then, should the marker never come.
            const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
            guint tick = g_timeout_add(
                20, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
            while (markerSeen_ < serial && g_get_monotonic_time() < deadline)
                handled = g_main_context_iteration(nullptr, TRUE) || handled;
            g_source_remove(tick);
        }
        Layout();
        // A host's idle work may keep the context pending for ever: what is
        // still pending after this many is the host's, not what we caused.
        int count = 0;
        while (count < kDeliverBudget && g_main_context_pending(nullptr)) {
            g_main_context_iteration(nullptr, FALSE);
            ++count;
        }
        handled = handled || count > 0;
        if (count == 0 || count == kDeliverBudget)
            break;
    }
    if (sure)
        AwaitAskedFocus();
    Layout();
    if (x)
        syncedRequest_ = XNextRequest(x);
    return handled;
}

// Under a window manager the focus that the layer asked for comes when the
// window manager gives it, after our own requests went through: what the
// script reads next waits for it a while (once per request; one refused
// is shown as it is).
void TGtkRobot::AwaitAskedFocus()
{
    TForm* active = Host().ActiveForm();
    auto* form = active ? dynamic_cast<TFormPeer*>(TPeer::Of(active)) : nullptr;
    if (!form || !gtk_widget_get_visible(form->Widget()) || gtk_window_is_active(form->Window()) ||
        !Windows().FocusAskedFor(form->Widget()) || !WindowManagerFocuses(form->Widget()))
        return;
    // The form may go meanwhile.
    GtkWidget* window = GTK_WIDGET(g_object_ref(form->Widget()));
    IterateWhile(
        [&] { return BackendExists() && TPeer::From(window) == form && !gtk_window_is_active(GTK_WINDOW(window)); });
    if (BackendExists())
        Windows().TakeFocusAsked(window);
    g_object_unref(window);
}

void TGtkRobot::MovePointer(int rootX, int rootY)
{
    Display* x = XDisplay();
    if (!x)
        return;
    // The pointer leaving the control whose hint shows ends the hint, as it
    // would for a person: the hint window no longer lies in its way.
    if (TControl* hinted = Windows().HintControl(); hinted && !Windows().ShownHint().empty()) {
        TPeer* p = TPeer::Of(hinted);
        int hx = 0, hy = 0;
        GtkWidget* w = p ? p->Widget() : nullptr;
        if (!w || !RootOrigin(w, hx, hy) || rootX < hx || rootY < hy ||
            rootX >= hx + gtk_widget_get_allocated_width(w) || rootY >= hy + gtk_widget_get_allocated_height(w))
            Host().UserCancelHint();
    }
    // GTK's pixels are the screen's over its scale factor; the X server's are the screen's.
    GdkWindow* root = gdk_get_default_root_window();
    const int scale = root ? std::max(1, gdk_window_get_scale_factor(root)) : 1;
    XTestFakeMotionEvent(x, -1, rootX * scale, rootY * scale, CurrentTime);
}

std::string TGtkRobot::PressAt(GtkWidget* widget, int wx, int wy, bool press, bool release)
{
    Layout();
    int ox = 0, oy = 0;
    if (!RootOrigin(widget, ox, oy))
        return "the widget is not on the screen";
    Display* x = XDisplay();
    MovePointer(ox + wx, oy + wy);
    const unsigned before = Windows().Presses();
    if (press)
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
    // A window manager may hold a press on a window it then focuses and
    // let it through only later: a release sent meanwhile would be its, and
    // the press would reach the window without one. The release waits
    // until the press has come (a while, into one of our forms' windows).
    if (press && release && dynamic_cast<TFormPeer*>(TPeer::From(gtk_widget_get_toplevel(widget))) &&
        WindowManagerFocuses(widget)) {
        Deliver();
        THostLockReleased unlocked;
        IterateWhile([&] { return BackendExists() && Windows().Presses() == before; });
    }
    if (release)
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
    Deliver();
    return {};
}

// What a click-to-focus window manager does when the user clicks into a
// window that is not active.
std::string TGtkRobot::FocusForm(TFormPeer& form)
{
    if (HasInputFocus(form.Widget()) && gtk_window_is_active(form.Window()))
        return {};
    // An open list of the form holds the keyboard, as it does for a person:
    // taking the focus back would close it.
    if (form.ListDropped())
        return {};
    Display* x = XDisplay();
    const Window xid = XidOf(form.Widget());
    if (!x || !xid)
        return form.FormControl().Name + " has no window";
    // A window manager shows a window a while after it was mapped; only a
    // window that shows can take the focus.
    AwaitViewable(form.Widget());
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    XRaiseWindow(x, xid);
    XSetInputFocus(x, xid, RevertToParent, CurrentTime);
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
    Deliver();
    return failed ? form.FormControl().Name + " does not show on the screen" : std::string();
}

void TGtkRobot::AwaitViewable(GtkWidget* window)
{
    if (Viewable(window) || !gtk_widget_get_mapped(window))
        return;
    GtkWidget* held = GTK_WIDGET(g_object_ref(window));
    {
        THostLockReleased unlocked;
        IterateWhile([&] { return BackendExists() && gtk_widget_get_mapped(held) && !Viewable(held); });
    }
    g_object_unref(held);
}

std::string TGtkRobot::ClickControl(TControl& control)
{
    TPeer* peer = TPeer::Of(&control);
    TFormPeer* form = FormPeerOf(control);
    if (!peer || !form)
        return control.Name + " has no window";
    if (auto why = FocusForm(*form); !why.empty())
        return why;
    Layout();
    int cx = 0, cy = 0;
    if (!peer->ClickPoint(cx, cy))
        return control.Name + " shows no point of its own to click";
    return PressAt(peer->Widget(), cx, cy, true, true);
}

std::string TGtkRobot::Click(TControl& control)
{
    if (auto why = Ready(); !why.empty())
        return why;
    TPeer* peer = TPeer::Of(&control);
    if (peer && control.Kind() == TControlKind::ComboBox) {
        // The click opens the list; a second click would close it, so the
        // user leaves it with Esc.
        if (auto why = ClickControl(control); !why.empty())
            return why;
        if (PopupShown(peer->Widget())) {
            Display* x = XDisplay();
            const KeyCode esc = XKeysymToKeycode(x, XK_Escape);
            XTestFakeKeyEvent(x, esc, True, CurrentTime);
            XTestFakeKeyEvent(x, esc, False, CurrentTime);
            Deliver();
        }
        return {};
    }
    return ClickControl(control);
}

std::string TGtkRobot::Key(TForm& form, TKey key, TShiftState shift, char letter)
{
    if (auto why = Ready(); !why.empty())
        return why;
    auto* peer = dynamic_cast<TFormPeer*>(TPeer::Of(&form));
    if (!peer)
        return form.Name + " has no window";
    const KeySym sym = SymOf(key, letter);
    Display* x = XDisplay();
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x, sym);
    if (!code)
        return "no such key";
    if (auto why = FocusForm(*peer); !why.empty())
        return why;
    std::vector<KeyCode> mods;
    if (shift.Shift)
        mods.push_back(XKeysymToKeycode(x, XK_Shift_L));
    if (shift.Ctrl)
        mods.push_back(XKeysymToKeycode(x, XK_Control_L));
    if (shift.Alt)
        mods.push_back(XKeysymToKeycode(x, XK_Alt_L));
    for (KeyCode m : mods)
        XTestFakeKeyEvent(x, m, True, CurrentTime);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    for (auto it = mods.rbegin(); it != mods.rend(); ++it)
        XTestFakeKeyEvent(x, *it, False, CurrentTime);
    Deliver();
    return {};
}

std::string TGtkRobot::Pick(TComboBox& box, int index)
{
    if (auto why = Ready(); !why.empty())
        return why;
    TPeer* peer = TPeer::Of(&box);
    if (!peer)
        return box.Name + " has no window";
    GtkWidget* combo = peer->Widget();
    if (!PopupShown(combo))
        if (auto why = ClickControl(box); !why.empty())
            return why;
    // The list shows once its window is on the screen.
    GtkWidget* menu = ComboMenu(combo);
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    auto onScreen = [&] {
        GtkWidget* top = menu ? gtk_widget_get_toplevel(menu) : nullptr;
        GdkWindow* w = top ? gtk_widget_get_window(top) : nullptr;
        return w && gtk_widget_get_mapped(menu) && gdk_window_is_viewable(w);
    };
    while (!onScreen() && g_get_monotonic_time() < deadline) {
        Deliver();
        menu = ComboMenu(combo);
        if (!onScreen())
            g_usleep(1000);
    }
    if (!onScreen())
        return box.Name + " opened no list";
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    auto* item = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(index)));
    g_list_free(items);
    if (!item)
        return box.Name + " lists no item " + std::to_string(index);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_check_resize(GTK_CONTAINER(gtk_widget_get_toplevel(menu)));
    G_GNUC_END_IGNORE_DEPRECATIONS
    std::string why =
        PressAt(item, gtk_widget_get_allocated_width(item) / 2, gtk_widget_get_allocated_height(item) / 2, true, true);
    while (PopupShown(combo) && g_get_monotonic_time() < deadline) {
        Deliver();
        if (PopupShown(combo))
            g_usleep(1000);
    }
    return why;
}

std::string TGtkRobot::SpinPress(TSpinButton& spin, bool up)
{
    if (auto why = Ready(); !why.empty())
        return why;
    TPeer* peer = TPeer::Of(&spin);
    TFormPeer* form = FormPeerOf(spin);
    if (!peer || !form)
        return spin.Name + " has no window";
    if (auto why = FocusForm(*form); !why.empty())
        return why;
    Layout();
    const int w = gtk_widget_get_allocated_width(peer->Widget()), h = gtk_widget_get_allocated_height(peer->Widget());
    return PressAt(peer->Widget(), w / 2, up ? h / 4 : h * 3 / 4, true, false);
}

std::string TGtkRobot::SpinRelease(TSpinButton& spin)
{
    if (auto why = Ready(); !why.empty())
        return why;
    XTestFakeButtonEvent(XDisplay(), 1, False, CurrentTime);
    Deliver();
    return {};
}

std::string TGtkRobot::ClickTab(TTabSet& tabs, int index)
{
    if (auto why = Ready(); !why.empty())
        return why;
    TPeer* peer = TPeer::Of(&tabs);
    TFormPeer* form = FormPeerOf(tabs);
    GtkWidget* label = peer ? TabLabelOf(*peer, index) : nullptr;
    if (!label || !form)
        return tabs.Name + " shows no tab " + std::to_string(index);
    if (auto why = FocusForm(*form); !why.empty())
        return why;
    Layout();
    return PressAt(label, gtk_widget_get_allocated_width(label) / 2, gtk_widget_get_allocated_height(label) / 2, true,
                   true);
}

std::string TGtkRobot::Rest(TControl& control)
{
    if (auto why = Ready(); !why.empty())
        return why;
    TPeer* peer = TPeer::Of(&control);
    TFormPeer* form = FormPeerOf(control);
    if (!peer || !form)
        return control.Name + " has no window";
    Layout();
    int cx = 0, cy = 0, ox = 0, oy = 0;
    if (!peer->ClickPoint(cx, cy) || !RootOrigin(peer->Widget(), ox, oy))
        return control.Name + " shows no point of its own to rest on";
    MovePointer(ox + cx, oy + cy);
    Deliver();
    // The pointer has stayed a while: what the toolkit's hover would report.
    Host().UserMouseRest(ControlAt(*form, ox + cx, oy + cy));
    return {};
}

std::string TGtkRobot::Activate(TForm& form)
{
    if (auto why = Ready(); !why.empty())
        return why;
    auto* peer = dynamic_cast<TFormPeer*>(TPeer::Of(&form));
    if (!peer)
        return form.Name + " has no window";
    return FocusForm(*peer);
}

std::string TGtkRobot::CloseForm(TForm& form)
{
    if (auto why = Ready(); !why.empty())
        return why;
    auto* peer = dynamic_cast<TFormPeer*>(TPeer::Of(&form));
    if (!peer)
        return form.Name + " has no window";
    if (auto why = FocusForm(*peer); !why.empty())
        return why;
    // The close box: the window manager asks the client to close the window.
    Display* x = XDisplay();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = XidOf(peer->Widget());
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, e.xclient.window, False, NoEventMask, &e);
    Deliver();
    return {};
}

std::string TGtkRobot::MoveForm(TForm& form, int left, int top)
{
    if (auto why = Ready(); !why.empty())
        return why;
    auto* peer = dynamic_cast<TFormPeer*>(TPeer::Of(&form));
    if (!peer)
        return form.Name + " has no window";
    if (auto why = FocusForm(*peer); !why.empty())
        return why;
    XMoveWindow(XDisplay(), XidOf(peer->Widget()), left, top);
    Deliver();
    return {};
}

// ---- What is shown

TShownState TGtkRobot::Shown(TControl& control)
{
    TShownState s;
    TPeer* peer = TPeer::Of(&control);
    GtkWidget* w = peer ? peer->Widget() : nullptr;
    if (!w)
        return s;
    // What a hidden form's controls held back is what they show once read.
    FlushHeldWithParents<TPeer>(control);
    Layout();
    auto* form = dynamic_cast<TFormPeer*>(peer);
    TFormPeer* owner = FormPeerOf(control);
    s.Caption = peer->ShownCaption();
    s.Visible = form ? gtk_widget_get_visible(w) != FALSE : gtk_widget_is_visible(w) != FALSE;
    s.Enabled = gtk_widget_is_sensitive(w) && owner && owner->TakesInput();
    s.Checked = peer->ShownChecked();
    s.DroppedDown = peer->ShownDropped();
    s.DroppedItems = peer->ShownDroppedItems();
    peer->ShownItems(s.Items, s.ItemIndex);
    if (form) {
        form->ShownBounds(s.Left, s.Top, s.Width, s.Height);
    } else {
        GtkWidget* parent = gtk_widget_get_parent(w);
        int x = 0, y = 0;
        if (parent && GTK_IS_FIXED(parent))
            gtk_container_child_get(GTK_CONTAINER(parent), w, "x", &x, "y", &y, nullptr);
        else if (parent && GTK_IS_LAYOUT(parent))
            gtk_container_child_get(GTK_CONTAINER(parent), w, "x", &x, "y", &y, nullptr);
        s.Left = x;
        s.Top = y;
        // What the parent gives the widget.
        if (gtk_widget_get_mapped(w)) {
            s.Width = gtk_widget_get_allocated_width(w);
            s.Height = gtk_widget_get_allocated_height(w);
        } else {
            // A hidden widget takes no room; it has the size it was given.
            gtk_widget_get_size_request(w, &s.Width, &s.Height);
        }
    }
    s.Cursor = peer->ShownCursor();
    return s;
}

std::string TGtkRobot::ShownHint() { return Windows().ShownHint(); }

TForm* TGtkRobot::ShownActiveForm()
{
    for (TForm* f : Host().Forms()) {
        auto* p = dynamic_cast<TFormPeer*>(TPeer::Of(f));
        if (p && gtk_widget_get_visible(p->Widget()) && (gtk_window_is_active(p->Window()) || p->ListDropped()))
            return f;
    }
    return nullptr;
}

TControl* TGtkRobot::ShownFocus()
{
    TForm* form = ShownActiveForm();
    auto* p = form ? dynamic_cast<TFormPeer*>(TPeer::Of(form)) : nullptr;
    GtkWidget* focus = p ? gtk_window_get_focus(p->Window()) : nullptr;
    TPeer* owner = focus ? TPeer::From(focus) : nullptr;
    if (!owner || owner == p)
        return nullptr;
    return &owner->Control();
}

} // namespace vcl::gtk
