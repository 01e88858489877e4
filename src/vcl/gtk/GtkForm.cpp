// A form: a toplevel GtkWindow whose client area is a GtkLayout of the
// layer's client size. The layer decides which form is active, which control
// has the focus and which button Enter presses; the window only follows, and
// reports the user's keys, activation, moves and close requests. Every key
// that reaches the window goes to the layer, none to GTK's own handling.
#include "vcl/gtk/GtkBackend.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <functional>
#include <map>

namespace vcl::gtk {

namespace {

const char kBlockedKey[] = "zemtar-blocked";

TKey KeyOf(guint keyval, char& letter)
{
    letter = 0;
    switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        return TKey::Enter;
    case GDK_KEY_Escape:
        return TKey::Escape;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return TKey::Tab;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
        return TKey::Space;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return TKey::Up;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return TKey::Down;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return TKey::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return TKey::Right;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        return TKey::PageUp;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        return TKey::PageDown;
    case GDK_KEY_BackSpace:
        return TKey::Backspace;
    case GDK_KEY_F1:
        return TKey::F1;
    case GDK_KEY_F4:
        return TKey::F4;
    default:
        break;
    }
    const guint upper = gdk_keyval_to_upper(keyval);
    if ((upper >= GDK_KEY_A && upper <= GDK_KEY_Z) || (upper >= GDK_KEY_0 && upper <= GDK_KEY_9)) {
        letter = static_cast<char>(upper);
        return TKey::Letter;
    }
    if (keyval == GDK_KEY_period || keyval == GDK_KEY_minus) {
        letter = static_cast<char>(keyval);
        return TKey::Letter;
    }
    return TKey::None;
}

// The character a key press types, as Windows' translation makes it: none
// with Ctrl or Alt held, and only the single-byte ones.
char CharOf(const GdkEventKey& event)
{
    if (event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))
        return 0;
    switch (event.keyval) {
    case GDK_KEY_BackSpace:
        return '\b';
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return '\r';
    case GDK_KEY_Tab:
        return '\t';
    case GDK_KEY_Escape:
        return '\x1b';
    default:
        break;
    }
    const gunichar c = gdk_keyval_to_unicode(event.keyval);
    return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : 0;
}

// The host's own visible windows, which GTK lets us know.
std::vector<GtkWindow*> HostWindows()
{
    std::vector<GtkWindow*> out;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        auto* w = GTK_WINDOW(l->data);
        if (!TPeer::From(GTK_WIDGET(w)) && gtk_widget_get_visible(GTK_WIDGET(w)) &&
            gtk_window_get_window_type(w) == GTK_WINDOW_TOPLEVEL &&
            g_strcmp0(gtk_widget_get_name(GTK_WIDGET(w)), "ZemtarHint"))
            out.push_back(w);
    }
    g_list_free(all);
    return out;
}

// The window of our form that runs modally now, other than the one given:
// the latest shown, over which a form shown meanwhile stands.
GtkWindow* ModalFormWindow(const TForm& except)
{
    GtkWindow* found = nullptr;
    for (TForm* f : Host().Forms())
        if (f != &except && f->Visible() && f->Modal())
            if (TPeer* p = TPeer::Of(f); p && p->Widget())
                found = GTK_WINDOW(p->Widget());
    return found;
}

} // namespace

TFormPeer::TFormPeer(TForm& form) : TPeer(form), form_(form)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, "ZemtarForm");
    // The frame the form asks for: a dialog frame takes no resizing and
    // offers no maximise or minimise, and only a form with a close box
    // offers one; the window manager is told so on realize (OnRealize).
    const bool sizeable = form.BorderStyle == TFormBorderStyle::bsSizeable;
    gtk_window_set_resizable(GTK_WINDOW(window), sizeable);
    gtk_window_set_deletable(GTK_WINDOW(window), form.BorderIcons);
    gtk_window_set_type_hint(GTK_WINDOW(window), sizeable ? GDK_WINDOW_TYPE_HINT_NORMAL : GDK_WINDOW_TYPE_HINT_DIALOG);
    // Access keys are always underlined, and the focus always shows, as on
    // the platform the dialog was designed for.
    gtk_window_set_mnemonics_visible(GTK_WINDOW(window), TRUE);
    gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
    // A window group of its own: a modal showing of another form blocks
    // this one only when the layer says so (Blocked).
    group_ = gtk_window_group_new();
    gtk_window_group_add_window(group_, GTK_WINDOW(window));
    if (!form.Icon.Empty())
        if (GdkPixbuf* icon = MakePixbuf(form.Icon)) {
            gtk_window_set_icon(GTK_WINDOW(window), icon);
            g_object_unref(icon);
        }
    shield_ = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(shield_), FALSE);
    gtk_widget_add_events(shield_,
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK);
    GtkWidget* client = gtk_layout_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(shield_), client);
    gtk_container_add(GTK_CONTAINER(window), shield_);
    gtk_widget_show_all(shield_);
    gtk_widget_add_events(window,
                          GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK |
                              GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK);
    // Keys reach the window before its focused widget: all go to the layer.
    Connect(window, "key-press-event", G_CALLBACK(&TFormPeer::OnKey));
    Connect(window, "key-release-event", G_CALLBACK(&TFormPeer::OnKey));
    for (const char* signal : {"motion-notify-event", "leave-notify-event", "scroll-event"})
        Connect(window, signal, G_CALLBACK(&TFormPeer::OnPointer));
    for (const char* signal : {"button-press-event", "button-release-event", "motion-notify-event", "scroll-event"})
        Connect(shield_, signal, G_CALLBACK(&TFormPeer::OnShield));
    Connect(window, "delete-event", G_CALLBACK(&TFormPeer::OnDelete));
    Connect(window, "realize", G_CALLBACK(&TFormPeer::OnRealizeFrame), true);
    // A press anywhere in the window, seen before the widget under it takes
    // it (a button does, and its parents never hear of it): the hint goes.
    press_ = gtk_gesture_multi_press_new(window);
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press_), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press_), GTK_PHASE_CAPTURE);
    g_signal_connect(press_, "pressed", G_CALLBACK(&TFormPeer::OnPressed), this);
    Connect(window, "configure-event", G_CALLBACK(&TFormPeer::OnConfigure));
    Connect(window, "focus-in-event", G_CALLBACK(&TFormPeer::OnFocusIn), true);
    Connect(window, "set-focus", G_CALLBACK(&TFormPeer::OnSetFocus), true);
    // GTK hides the access keys whenever the window takes the focus without
    // Alt held: they show again at once, before any label has laid itself
    // out without them (this handler runs before the labels' own).
    Connect(window, "notify::mnemonics-visible", G_CALLBACK(&TFormPeer::OnMnemonics));
    Attach(window, client);
    ApplyFocus();
    ApplyDefault();
}

TFormPeer::~TFormPeer()
{
    if (BackendExists())
        Windows().FormGone(*this);
    for (GtkWidget* w : hostDisabled_)
        g_object_unref(w);
    hostDisabled_.clear();
    GiveBackHostGroups();
    if (foreignOwner_)
        g_object_unref(foreignOwner_);
    if (group_)
        g_object_unref(group_);
    if (press_)
        g_object_unref(press_);
}

bool TFormPeer::Blocked() const { return g_object_get_data(G_OBJECT(Widget()), kBlockedKey) != nullptr; }

bool TFormPeer::TakesInput() const
{
    if (Blocked())
        return false;
    GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(Window()));
    return !grab || gtk_widget_get_toplevel(grab) == Widget() || ListDropped();
}

bool TFormPeer::ListDropped() const
{
    GtkWidget* menu = gtk_window_group_get_current_grab(gtk_window_get_group(Window()));
    if (!GTK_IS_MENU(menu) && GTK_IS_BIN(menu))
        menu = gtk_bin_get_child(GTK_BIN(menu));
    GtkWidget* owner = menu && GTK_IS_MENU(menu) ? gtk_menu_get_attach_widget(GTK_MENU(menu)) : nullptr;
    return owner && gtk_widget_get_toplevel(owner) == Widget();
}

void TFormPeer::Apply(TProp what)
{
    if (!Widget())
        return;
    switch (what) {
    case TProp::Focus:
        ApplyFocus();
        ApplyDefault();
        break;
    case TProp::Default:
        ApplyDefault();
        break;
    case TProp::Active:
        ApplyActive();
        break;
    default:
        TPeer::Apply(what);
        break;
    }
}

void TFormPeer::ApplyBounds()
{
    const int left = form_.Left(), top = form_.Top();
    const int width = std::max(0, form_.Width() - Windows().FrameWidth(form_.ScaledPixelsPerInch()));
    const int height = std::max(0, form_.Height() - Windows().FrameHeight(form_.ScaledPixelsPerInch()));
    TSyncScope sync;
    gtk_widget_set_size_request(Container(), width, height);
    int x = 0, y = 0;
    gtk_window_get_position(Window(), &x, &y);
    if (x != left || y != top || !gtk_widget_get_realized(Widget())) {
        if (gtk_widget_get_mapped(Widget()))
            movesAsked_.emplace_back(left, top);
        gtk_window_move(Window(), left, top);
    }
}

void TFormPeer::ApplyCaption()
{
    TSyncScope sync;
    gtk_window_set_title(Window(), form_.Caption().c_str());
}

void TFormPeer::ApplyVisible()
{
    {
        TSyncScope sync;
        if (form_.Visible()) {
            // What its controls held back while it was hidden, before it lays out.
            if (!shown_) {
                FlushHeldInForm<TPeer>(form_);
                shown_ = true;
            }
            // A form shown over a modal one of ours (the About box over the
            // dialog) stands over it; a modal showing sets its own owner.
            if (!form_.Modal()) {
                gtk_window_set_transient_for(Window(), ModalFormWindow(form_));
                // GTK puts it in its owner's group, whose modal grab would
                // keep its input: it stays in its own.
                gtk_window_group_add_window(group_, Window());
            }
            gtk_window_move(Window(), form_.Left(), form_.Top());
            ApplyDueTree();
            ApplyFocus();
            ApplyDefault();
            gtk_widget_show(Widget());
        } else {
            shown_ = false;
            gtk_widget_hide(Widget());
        }
    }
    if (form_.Visible()) {
        Restack();
        // Which button Enter presses depends on what shows.
        ApplyDefault();
        ApplyActive();
    }
}

void TFormPeer::ApplyEnabled()
{
    const bool blocked = !form_.Enabled() || Host().TaskDisabled(form_);
    g_object_set_data(G_OBJECT(Widget()), kBlockedKey, blocked ? GINT_TO_POINTER(1) : nullptr);
    gtk_event_box_set_above_child(GTK_EVENT_BOX(shield_), blocked);
}

void TFormPeer::ApplyFocus()
{
    if (!Widget())
        return;
    GtkWidget* target = nullptr;
    if (TWinControl* c = form_.ActiveControl())
        if (TPeer* p = Of(c))
            target = p->FocusWidget();
    // A disabled control takes no focus; the keys then go to the form.
    if (target && !gtk_widget_is_sensitive(target))
        target = nullptr;
    if (gtk_window_get_focus(Window()) == target)
        return;
    TSyncScope sync;
    gtk_window_set_focus(Window(), target);
    if (gtk_window_get_focus(Window()) != target)
        gtk_window_set_focus(Window(), nullptr);
}

void TFormPeer::ApplyDefault()
{
    // The button that Enter would press shows as the default: the focused
    // push button, or else the form's default one.
    TBitBtn* shows = nullptr;
    if (TWinControl* c = form_.ActiveControl(); c && c->Kind() == TControlKind::BitBtn)
        shows = static_cast<TBitBtn*>(static_cast<TControl*>(c));
    else
        shows = Host().DialogButton(form_, false);
    GtkWidget* target = nullptr;
    if (TPeer* p = Of(shows))
        target = p->Widget();
    // GTK moves the default's look to a focused button by itself and may
    // leave it off when the focus moves on: it is asked for again then.
    if (gtk_window_get_default_widget(Window()) == target &&
        (!target || gtk_style_context_has_class(gtk_widget_get_style_context(target), GTK_STYLE_CLASS_DEFAULT)))
        return;
    TSyncScope sync;
    gtk_window_set_default(Window(), nullptr);
    gtk_window_set_default(Window(), target);
}

void TFormPeer::ApplyActive()
{
    if (Host().ActiveForm() != &form_ || !gtk_widget_get_visible(Widget()))
        return;
    GdkWindow* window = gtk_widget_get_window(Widget());
    if (!window)
        return;
    ApplyFocus();
    // The server's focus, not GTK's note of it, which lags behind a window
    // just hidden and shown again.
    if (HasInputFocus(Widget()))
        return;
    TSyncScope sync;
    Windows().FocusAsked(Widget());
    gdk_window_raise(window);
    gdk_window_focus(window, gtk_get_current_event_time());
}

void TFormPeer::Restack()
{
    GdkWindow* bin = gtk_layout_get_bin_window(GTK_LAYOUT(Container()));
    if (!bin)
        return;
    std::map<const TControl*, int> rank;
    int next = 0;
    std::function<void(TControl&)> walk = [&](TControl& c) {
        rank[&c] = next++;
        if (TWinControl* w = c.AsWinControl())
            for (TControl* child : w->Controls())
                walk(*child);
    };
    walk(form_);
    std::vector<std::pair<int, GdkWindow*>> order;
    GList* kids = gdk_window_get_children(bin);
    for (GList* l = kids; l; l = l->next) {
        auto* w = static_cast<GdkWindow*>(l->data);
        gpointer data = nullptr;
        gdk_window_get_user_data(w, &data);
        TPeer* p = data && GTK_IS_WIDGET(data) ? TPeer::From(GTK_WIDGET(data)) : nullptr;
        auto it = p ? rank.find(&p->Control()) : rank.end();
        order.emplace_back(it == rank.end() ? 0 : it->second, w);
    }
    g_list_free(kids);
    // GDK lists a window's children topmost first.
    std::reverse(order.begin(), order.end());
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [r, w] : order)
        gdk_window_raise(w);
}

void TFormPeer::BeginModal()
{
    // A modal form joins the host's windows in GTK's default group, whose
    // input its grab then takes; our other forms keep groups of their own.
    std::vector<GtkWindow*> host = HostWindows();
    GtkWindow* owner = nullptr;
    for (GtkWindow* w : host)
        if (!owner || gtk_window_is_active(w))
            owner = w;
    // The window the host named stands under the first of our forms to
    // show; one shown over a modal form of ours (a question over the
    // dialog) stands over that form.
    bool first = true;
    for (TForm* f : Host().Forms())
        if (f != &form_ && f->Visible())
            first = false;
    if (GtkWindow* ours = ModalFormWindow(form_))
        owner = ours;
    if (GdkWindow* named = first ? HostGdkWindow(Widget(), Host().HostWindow()) : nullptr) {
        // A window of the host's own GTK is set as GTK's owner; one of ours
        // never is.
        gpointer data = nullptr;
        gdk_window_get_user_data(named, &data);
        GtkWidget* top = data && GTK_IS_WIDGET(data) ? gtk_widget_get_toplevel(GTK_WIDGET(data)) : nullptr;
        if (!data) {
            owner = nullptr;
            foreignOwner_ = named;
        } else {
            if (top && GTK_IS_WINDOW(top) && !TPeer::From(top))
                owner = GTK_WINDOW(top);
            g_object_unref(named);
        }
    }
    TSyncScope sync;
    if (owner)
        gtk_window_set_transient_for(Window(), owner);
    if (foreignOwner_) {
        gtk_widget_realize(Widget());
        SetForeignOwner(Widget(), foreignOwner_);
    }
    // A host that keeps its windows in groups of their own (an office does)
    // would see the grab pass them by: for the showing they join the
    // default group too. A form shown over this one finds them there.
    GtkWindowGroup* shared = gtk_window_get_group(nullptr);
    for (GtkWindow* w : host)
        if (GtkWindowGroup* own = gtk_window_get_group(w); own != shared) {
            g_object_ref(w);
            g_object_ref(own);
            hostGroups_.emplace_back(w, own);
            gtk_window_group_add_window(shared, w);
        }
    gtk_window_group_add_window(shared, Window());
    gtk_window_set_modal(Window(), TRUE);
}

void TFormPeer::GiveBackHostGroups()
{
    // Only a window that is still the host's goes back to its group.
    if (hostGroups_.empty())
        return;
    GList* all = gtk_window_list_toplevels();
    for (auto& [w, own] : hostGroups_) {
        if (g_list_find(all, w) && gtk_window_get_group(w) == gtk_window_get_group(nullptr))
            gtk_window_group_add_window(own, w);
        g_object_unref(own);
        g_object_unref(w);
    }
    g_list_free(all);
    hostGroups_.clear();
}

void TFormPeer::EndModal()
{
    TSyncScope sync;
    gtk_window_set_modal(Window(), FALSE);
    gtk_window_set_transient_for(Window(), nullptr);
    GiveBackHostGroups();
    if (foreignOwner_) {
        SetForeignOwner(Widget(), nullptr);
        g_object_unref(foreignOwner_);
        foreignOwner_ = nullptr;
    }
    gtk_window_group_add_window(group_, Window());
}

void TFormPeer::ShownBounds(int& left, int& top, int& width, int& height) const
{
    GdkWindow* window = gtk_widget_get_window(Widget());
    if (window && Viewable(Widget())) {
        gdk_window_get_root_origin(window, &left, &top);
        width = gtk_widget_get_allocated_width(Widget());
        height = gtk_widget_get_allocated_height(Widget());
    } else {
        gtk_window_get_position(Window(), &left, &top);
        gtk_widget_get_size_request(Container(), &width, &height);
    }
    width += Windows().FrameWidth(form_.ScaledPixelsPerInch());
    height += Windows().FrameHeight(form_.ScaledPixelsPerInch());
}

std::string TFormPeer::ShownCaption() const
{
    const char* title = gtk_window_get_title(Window());
    return title ? title : "";
}

void TFormPeer::KeyPress(const GdkEventKey& event)
{
    char letter = 0;
    const TKey key = KeyOf(event.keyval, letter);
    const char c = CharOf(event);
    // The key's action may take the form and its window with it.
    GtkWidget* window = GTK_WIDGET(g_object_ref(Window()));
    if (key != TKey::None) {
        TShiftState shift;
        shift.Shift = (event.state & GDK_SHIFT_MASK) != 0;
        shift.Ctrl = (event.state & GDK_CONTROL_MASK) != 0;
        shift.Alt = (event.state & GDK_MOD1_MASK) != 0;
        Host().UserKey(form_, key, shift, letter);
    }
    if (c && BackendExists() && TPeer::From(window) == this)
        Host().UserChar(form_, c);
    g_object_unref(window);
}

gboolean TFormPeer::OnKey(GtkWidget*, GdkEventKey* event, TFormPeer* self)
{
    if (BackendExists() && event->type == GDK_KEY_PRESS && !self->Blocked())
        self->KeyPress(*event);
    return TRUE;
}

gboolean TFormPeer::OnPointer(GtkWidget*, GdkEvent* event, TFormPeer* self)
{
    if (!BackendExists() || self->Blocked())
        return event->type == GDK_SCROLL;
    switch (event->type) {
    case GDK_SCROLL:
        // A wheel would turn a list's selection by itself.
        return TRUE;
    case GDK_MOTION_NOTIFY:
        Windows().PointerMoved(*self, static_cast<int>(event->motion.x_root), static_cast<int>(event->motion.y_root));
        return FALSE;
    case GDK_LEAVE_NOTIFY:
        if (event->crossing.window == gtk_widget_get_window(self->Widget()) &&
            event->crossing.detail != GDK_NOTIFY_INFERIOR)
            Windows().PointerLeft(*self);
        return FALSE;
    default:
        return FALSE;
    }
}

void TFormPeer::OnPressed(GtkGestureMultiPress*, gint, gdouble, gdouble, TFormPeer* self)
{
    if (!BackendExists())
        return;
    Windows().PressArrived();
    if (!self->Blocked())
        Windows().PointerPressed(*self);
}

void TFormPeer::OnRealizeFrame(GtkWidget* window, TFormPeer* self)
{
    // GTK's own realize set the window manager's functions from the
    // deletable flag alone; a dialog frame keeps a person from resizing,
    // maximising and minimising it too, as its frame has no such boxes.
    GdkWindow* own = gtk_widget_get_window(window);
    if (!own || self->form_.BorderStyle == TFormBorderStyle::bsSizeable)
        return;
    gdk_window_set_functions(
        own, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | (self->form_.BorderIcons ? GDK_FUNC_CLOSE : 0)));
    gdk_window_set_decorations(own,
                               static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE |
                                                            (self->form_.BorderIcons ? GDK_DECOR_MENU : 0)));
}

gboolean TFormPeer::OnShield(GtkWidget*, GdkEvent*, TFormPeer* self)
{
    // Only a blocked form's shield lies over the controls.
    return self->Blocked();
}

gboolean TFormPeer::OnDelete(GtkWidget*, GdkEvent*, TFormPeer* self)
{
    // The window manager's close request: the layer's close box, which a
    // form without one ignores. The window itself always stays.
    if (BackendExists() && !self->Blocked())
        Host().UserClose(self->form_);
    return TRUE;
}

gboolean TFormPeer::OnConfigure(GtkWidget*, GdkEventConfigure*, TFormPeer* self)
{
    if (!BackendExists() || !gtk_widget_get_visible(self->Widget()))
        return FALSE;
    // Until the window manager has shown its frame, the window may lie in a
    // frame not placed yet (at the screen's corner): no place of the user's.
    if (!Viewable(self->Widget()))
        return FALSE;
    // Where the window stands now: its frame's corner, as a window
    // manager places it; without one, the window's own.
    int x = 0, y = 0;
    gdk_window_get_root_origin(gtk_widget_get_window(self->Widget()), &x, &y);
    auto& asked = self->movesAsked_;
    auto it = std::find(asked.begin(), asked.end(), std::make_pair(x, y));
    if (it != asked.end()) {
        asked.erase(asked.begin(), it + 1);
        return FALSE;
    }
    if (x != self->form_.Left() || y != self->form_.Top())
        Host().UserMove(self->form_, x, y);
    return FALSE;
}

gboolean TFormPeer::OnFocusIn(GtkWidget*, GdkEventFocus*, TFormPeer* self)
{
    if (!BackendExists())
        return FALSE;
    // The focus we asked for is no user's doing.
    if (Windows().TakeFocusAsked(self->Widget()))
        return FALSE;
    if (!self->Blocked() && self->form_.Visible() && Host().ActiveForm() != &self->form_)
        Host().UserActivate(self->form_);
    return FALSE;
}

void TFormPeer::OnMnemonics(GtkWindow* window, GParamSpec*, TFormPeer*)
{
    if (!gtk_window_get_mnemonics_visible(window))
        gtk_window_set_mnemonics_visible(window, TRUE);
}

void TFormPeer::OnSetFocus(GtkWindow*, GtkWidget*, TFormPeer* self)
{
    // GTK moved the focus by itself: it goes back where the layer has it.
    if (!Syncing() && BackendExists()) {
        self->ApplyFocus();
        self->ApplyDefault();
    }
}

} // namespace vcl::gtk
