// What every control's widget has in common: its place in the parent's
// GtkFixed, visibility, sensitivity, font, cursor and accessible name, and
// the clicks of a plain widget.
#include "vcl/gtk/GtkBackend.h"

#include <algorithm>

namespace vcl::gtk {

namespace {

const char kPeerKey[] = "zemtar-peer";
// On a widget whose accessible object speaks for a peer's control.
const char kSpeakerKey[] = "zemtar-speaks-for";

// ATK reads an object's states from its class, and GTK gives each widget
// class its own accessible class. Where one of our widgets speaks, its
// accessible class asks us first: the original answer, then the layer's
// corrections for our widgets alone; any other widget of the process (a
// GTK host's) gets the original answer unchanged. The module is never
// unloaded, so the classes may keep pointing here.
using TRefStateSet = AtkStateSet* (*)(AtkObject*);

std::vector<std::pair<AtkObjectClass*, TRefStateSet>>& OriginalStates()
{
    static std::vector<std::pair<AtkObjectClass*, TRefStateSet>> originals;
    return originals;
}

AtkStateSet* LayerStates(AtkObject* a)
{
    // The nearest class that was ours to correct holds the original; an
    // original that asks its parent class comes back here, for the next
    // class up, and only the outermost call corrects.
    static AtkObject* asking = nullptr;
    static GType above = 0;
    const bool outermost = asking != a;
    TRefStateSet original = nullptr;
    GType from = outermost ? G_OBJECT_TYPE(a) : above;
    for (GType t = from; t && !original; t = g_type_parent(t))
        for (auto& [klass, states] : OriginalStates())
            if (klass == g_type_class_peek(t)) {
                original = states;
                from = t;
            }
    AtkObject* const outerAsking = asking;
    const GType outerAbove = above;
    asking = a;
    above = g_type_parent(from);
    AtkStateSet* set = original ? original(a) : atk_state_set_new();
    asking = outerAsking;
    above = outerAbove;
    if (!outermost || !theHost || !GTK_IS_ACCESSIBLE(a))
        return set;
    GtkWidget* w = gtk_accessible_get_widget(GTK_ACCESSIBLE(a));
    if (auto* peer = w ? static_cast<TPeer*>(g_object_get_data(G_OBJECT(w), kSpeakerKey)) : nullptr)
        peer->AdjustStates(w, set);
    return set;
}

void CorrectStates(AtkObject* a)
{
    AtkObjectClass* klass = ATK_OBJECT_GET_CLASS(a);
    if (klass->ref_state_set == &LayerStates)
        return;
    OriginalStates().emplace_back(klass, klass->ref_state_set);
    klass->ref_state_set = &LayerStates;
}

AtkObject* AccessibleOf(GtkWidget* w) { return w ? gtk_widget_get_accessible(w) : nullptr; }

// Tests a point given in the ancestor's coordinates. Right and bottom edges are excluded, so a
// widget at x 10 with width 20 takes 10 to 29 and a neighbour starting at 30 does not overlap it.
bool Inside(GtkWidget* widget, GtkWidget* ancestor, int x, int y)
{
    if (!gtk_widget_is_visible(widget))
        return false;
    int wx = 0, wy = 0;
    if (!gtk_widget_translate_coordinates(widget, ancestor, 0, 0, &wx, &wy))
        return false;
    return x >= wx && y >= wy && x < wx + gtk_widget_get_allocated_width(widget) &&
        y < wy + gtk_widget_get_allocated_height(widget);
}

// The control that takes the pointer at a point of the form, as GTK finds
// it: later controls lie over earlier ones, and a container without an input
// window of its own lets the pointer through to what lies below it. With
// through, the containers the pointer passes count too.
TControl* DeepestAt(TControl& control, GtkWidget* toplevel, int x, int y, TControl* through = nullptr)
{
    TPeer* p = TPeer::Of(&control);
    if (!p || !p->Widget() || (p->Widget() != toplevel && !Inside(p->Widget(), toplevel, x, y)))
        return nullptr;
    if (auto* w = control.AsWinControl()) {
        const auto& kids = w->Controls();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (TControl* found = DeepestAt(**it, toplevel, x, y, through))
                return found;
    }
    if (p->Widget() == toplevel || !p->Container() || &control == through)
        return &control;
    return nullptr;
}

} // namespace

TPeer::TPeer(TControl& control) : control_(control) {}

TPeer::~TPeer()
{
    for (auto& [widget, id] : handlers_)
        if (g_signal_handler_is_connected(widget, id))
            g_signal_handler_disconnect(widget, id);
    handlers_.clear();
    for (GtkWidget* w : owned_)
        if (g_object_get_data(G_OBJECT(w), kPeerKey) == this)
            g_object_set_data(G_OBJECT(w), kPeerKey, nullptr);
    for (GtkWidget* w : speakers_) {
        if (g_object_get_data(G_OBJECT(w), kSpeakerKey) == this)
            g_object_set_data(G_OBJECT(w), kSpeakerKey, nullptr);
        g_object_unref(w);
    }
    speakers_.clear();
    if (widget_) {
        TSyncScope sync;
        // The window lets go of the widget first: destroyed in a hidden
        // window, GTK leaves that window's focus and default pointing at it.
        if (GtkWidget* top = gtk_widget_get_toplevel(widget_); top != widget_ && GTK_IS_WINDOW(top)) {
            for (GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(top)); f; f = gtk_widget_get_parent(f))
                if (f == widget_) {
                    gtk_window_set_focus(GTK_WINDOW(top), nullptr);
                    break;
                }
            if (gtk_window_get_default_widget(GTK_WINDOW(top)) == widget_)
                gtk_window_set_default(GTK_WINDOW(top), nullptr);
        }
        gtk_widget_destroy(widget_);
    }
    for (GtkWidget* w : owned_)
        g_object_unref(w);
}

TPeer* TPeer::Of(const TControl* control)
{
    // Every peer in the process is ours while this back-end serves.
    return control ? static_cast<TPeer*>(control->Peer()) : nullptr;
}

// Climbs to the nearest widget that carries a peer, so a child GTK made for itself leads to the
// control it belongs to. Null when no ancestor has one.
TPeer* TPeer::From(GtkWidget* widget)
{
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w))
        if (auto* p = static_cast<TPeer*>(g_object_get_data(G_OBJECT(w), kPeerKey)))
            return p;
    return nullptr;
}

// Null when the control is on no form or the form's peer is not a TFormPeer, so callers check
// before use.
TFormPeer* TPeer::Form() const
{
    TForm* form = Host().ParentForm(control_);
    return form ? dynamic_cast<TFormPeer*>(Of(form)) : nullptr;
}

// Turns a new widget's floating reference into one the peer holds until its destructor drops it.
// Each widget must be passed once only, as each entry is unreferenced once.
void TPeer::Own(GtkWidget* widget)
{
    g_object_ref_sink(widget);
    owned_.push_back(widget);
}

// Passes the peer as the handler's data and notes the id, so the destructor can disconnect it. No
// reference is taken here: the widget must still exist when the destructor goes through handlers_.
void TPeer::Connect(GtkWidget* widget, const char* signal, GCallback handler, bool after)
{
    gulong id =
        after ? g_signal_connect_after(widget, signal, handler, this) : g_signal_connect(widget, signal, handler, this);
    handlers_.emplace_back(widget, id);
}

void TPeer::Attach(GtkWidget* widget, GtkWidget* container)
{
    widget_ = widget;
    container_ = container;
    Own(widget);
    g_object_set_data(G_OBJECT(widget), kPeerKey, this);
    if (container && container != widget) {
        Own(container);
        g_object_set_data(G_OBJECT(container), kPeerKey, this);
    }
    if (!GTK_IS_WINDOW(widget)) {
        TWinControl* parent = control_.Parent();
        TPeer* p = Of(parent);
        if (p && p->Container()) {
            TSyncScope sync;
            if (GTK_IS_LAYOUT(p->Container()))
                gtk_layout_put(GTK_LAYOUT(p->Container()), widget, control_.Left(), control_.Top());
            else
                gtk_fixed_put(GTK_FIXED(p->Container()), widget, control_.Left(), control_.Top());
        }
        // GTK moves the focus only where the layer says.
        gtk_widget_set_focus_on_click(widget, FALSE);
    }
    Connect(widget, "realize", G_CALLBACK(&TPeer::OnRealize));
    givenCaption_ = control_.Caption();
    givenFont_ = Host().FontOf(control_);
    ApplyBounds();
    ApplyCaption();
    ApplyFont();
    ApplyEnabled();
    ApplyCursor();
    ApplyAccessible();
    ApplyVisible();
}

bool TPeer::HeldBack() const
{
    TForm* form = Host().ParentForm(control_);
    if (!form || form == &control_)
        return false;
    TPeer* p = Of(form);
    return p && p->HoldsBack();
}

void TPeer::Changed(TProp what)
{
    if (!widget_)
        return;
    if (THeldChanges::Holds(what) && HeldBack()) {
        held_.Hold(what);
        return;
    }
    Apply(what);
}

void TPeer::Flush()
{
    if (!widget_) {
        held_.Clear();
        return;
    }
    held_.Release([this](TProp what) { Apply(what); });
}

void TPeer::Apply(TProp what)
{
    switch (what) {
    case TProp::Bounds:
        ApplyBounds();
        break;
    case TProp::Caption:
        if (control_.Caption() == givenCaption_)
            break;
        givenCaption_ = control_.Caption();
        ApplyCaption();
        ApplyAccessible();
        break;
    case TProp::Visible:
        ApplyVisible();
        break;
    case TProp::Enabled:
        ApplyEnabled();
        break;
    case TProp::Font:
        ApplyFontTree();
        break;
    case TProp::Cursor:
        ApplyCursor();
        break;
    case TProp::Hint:
        ApplyHint();
        break;
    default:
        break;
    }
}

void TPeer::ApplyBounds()
{
    const int given[4] = {control_.Left(), control_.Top(), control_.Width(), control_.Height()};
    if (std::equal(given, given + 4, givenBounds_))
        return;
    std::copy(given, given + 4, givenBounds_);
    TSyncScope sync;
    GtkWidget* parent = gtk_widget_get_parent(widget_);
    if (parent && GTK_IS_FIXED(parent))
        gtk_fixed_move(GTK_FIXED(parent), widget_, control_.Left(), control_.Top());
    else if (parent && GTK_IS_LAYOUT(parent))
        gtk_layout_move(GTK_LAYOUT(parent), widget_, control_.Left(), control_.Top());
    gtk_widget_set_size_request(widget_, std::max(0, control_.Width()), std::max(0, control_.Height()));
}

void TPeer::ApplyVisible()
{
    {
        TSyncScope sync;
        gtk_widget_set_visible(widget_, control_.Visible());
    }
    if (Shows())
        ApplyDueTree();
    // A hidden form's window learns its order, focus and default button as
    // it shows (TFormPeer::ApplyVisible and ApplyActive), once.
    if (TFormPeer* f = Form(); f && f != this && f->Shown()) {
        f->Restack();
        f->ApplyFocus();
        f->ApplyDefault();
    }
}

void TPeer::ApplyEnabled()
{
    {
        TSyncScope sync;
        gtk_widget_set_sensitive(widget_, control_.Enabled());
    }
    // Which button Enter presses may have changed too.
    if (TFormPeer* f = Form(); f && f != this && f->Shown()) {
        f->ApplyFocus();
        f->ApplyDefault();
    }
}

// One hidden ancestor is enough for false: a visible label on a hidden panel does not show.
bool TPeer::Shows() const
{
    for (const TControl* c = &control_; c; c = c->Parent())
        if (!c->Visible())
            return false;
    return true;
}

void TPeer::ApplyDueTree()
{
    ApplyDue();
    if (auto* w = control_.AsWinControl())
        for (auto* child : w->Controls())
            if (TPeer* p = Of(child); p && child->Visible())
                p->ApplyDueTree();
}

void TPeer::ApplyFontTree()
{
    if (TFont font = Host().FontOf(control_); !(font == givenFont_)) {
        givenFont_ = std::move(font);
        ApplyFont();
    }
    if (auto* w = control_.AsWinControl())
        for (auto* child : w->Controls())
            if (TPeer* p = Of(child); p && child->ParentFont())
                p->ApplyFontTree();
}

void TPeer::ApplyCursor()
{
    // Remembered even if the widget is not realized yet: OnRealize applies it later, and the enter
    // and leave handlers of TakeClicks read it.
    shownCursor_ = control_.Cursor();
    if (cursorWidget_ && gtk_widget_get_realized(cursorWidget_)) {
        // A widget without a window of its own shows its cursor while the
        // pointer is over it (see OnEnter in TakeClicks).
        if (gtk_widget_get_has_window(cursorWidget_))
            gdk_window_set_cursor(gtk_widget_get_window(cursorWidget_),
                                  CursorFor(gtk_widget_get_display(cursorWidget_), shownCursor_));
    }
}

// The GDK window that carries a cursor exists only from realizing on, so the cursor is applied
// again here.
void TPeer::OnRealize(GtkWidget*, TPeer* self) { self->ApplyCursor(); }

void TPeer::ApplyAccessible()
{
    GtkWidget* w = AccessibleWidget();
    if (!w)
        return;
    AtkObject* a = gtk_widget_get_accessible(w);
    if (!a)
        return;
    SpeakThrough(w);
    const TAccessibleFacts facts = Host().AccessibleFactsOf(control_);
    if (!facts.Name.empty())
        atk_object_set_name(a, facts.Name.c_str());
    if (!facts.Description.empty() || atk_object_get_description(a))
        atk_object_set_description(a, facts.Description.c_str());
    // A label and its control point at each other, whichever comes first.
    auto relate = [&](const TControl* other, AtkRelationType mine, AtkRelationType theirs) {
        TPeer* p = Of(other);
        if (AtkObject* o = p ? AccessibleOf(p->AccessibleWidget()) : nullptr) {
            atk_object_add_relationship(a, mine, o);
            atk_object_add_relationship(o, theirs, a);
        }
    };
    relate(facts.LabelledBy, ATK_RELATION_LABELLED_BY, ATK_RELATION_LABEL_FOR);
    relate(facts.LabelFor, ATK_RELATION_LABEL_FOR, ATK_RELATION_LABELLED_BY);
    // A list's focus is on its button, which speaks for nothing.
    if (!focusWatched_ && control_.Kind() == TControlKind::ComboBox && FocusWidget() != w) {
        focusWatched_ = true;
        Connect(FocusWidget(), "notify::has-focus", G_CALLBACK(&TPeer::OnFocusNotify));
    }
}

void TPeer::SpeakThrough(GtkWidget* widget)
{
    if (g_object_get_data(G_OBJECT(widget), kSpeakerKey) == this)
        return;
    if (AtkObject* a = AccessibleOf(widget))
        CorrectStates(a);
    g_object_set_data(G_OBJECT(widget), kSpeakerKey, this);
    speakers_.push_back(GTK_WIDGET(g_object_ref(widget)));
}

void TPeer::AdjustStates(GtkWidget* widget, AtkStateSet* set) const
{
    const TAccessibleFacts facts = Host().AccessibleFactsOf(control_);
    // GTK gives the default's look to the focused button too.
    if (facts.Default)
        atk_state_set_add_state(set, ATK_STATE_DEFAULT);
    else
        atk_state_set_remove_state(set, ATK_STATE_DEFAULT);
    if (facts.Hidden) {
        for (AtkStateType s : {ATK_STATE_SHOWING, ATK_STATE_VISIBLE, ATK_STATE_FOCUSABLE, ATK_STATE_FOCUSED})
            atk_state_set_remove_state(set, s);
    } else if (focusWatched_ && widget == AccessibleWidget() && gtk_widget_has_focus(FocusWidget())) {
        atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    }
}

void TPeer::OnFocusNotify(GtkWidget* widget, GParamSpec*, TPeer* self)
{
    if (AtkObject* a = AccessibleOf(self->AccessibleWidget()))
        atk_object_notify_state_change(a, ATK_STATE_FOCUSED, gtk_widget_has_focus(widget));
}

void TPeer::Announce(TAccessibleChange change)
{
    if (!widget_)
        return;
    // No assistive tool reads a hidden form: its names are given again as it
    // shows (as a hint's change gives them), and the rest it tells as it maps.
    if (HeldBack()) {
        if (change == TAccessibleChange::Name || change == TAccessibleChange::Description)
            held_.Hold(TProp::Hint);
        return;
    }
    switch (change) {
    case TAccessibleChange::Name:
    case TAccessibleChange::Description:
        ApplyAccessible();
        break;
    case TAccessibleChange::Value:
        if (AtkObject* a = AccessibleOf(AccessibleWidget()))
            g_object_notify(G_OBJECT(a), "accessible-value");
        break;
    case TAccessibleChange::Children:
        AnnounceShowing();
        break;
    case TAccessibleChange::State:
        // GTK's widgets tell their own.
        break;
    }
}

void TPeer::AnnounceShowing()
{
    TWinControl* w = control_.AsWinControl();
    if (!w)
        return;
    for (TControl* c : w->Controls()) {
        TPeer* p = Of(c);
        if (!p || !p->widget_)
            continue;
        const bool hidden = Host().AccessibleFactsOf(*c).Hidden;
        for (GtkWidget* s : p->speakers_)
            if (AtkObject* a = AccessibleOf(s))
                atk_object_notify_state_change(a, ATK_STATE_SHOWING, !hidden && gtk_widget_get_mapped(s));
        p->AnnounceShowing();
    }
}

// Finds a point, in the widget's own coordinates, where a click would reach this control. False,
// with x and y untouched, when the widget has no size or no tried point is its own.
bool TPeer::ClickPoint(int& x, int& y) const
{
    const int w = gtk_widget_get_allocated_width(widget_), h = gtk_widget_get_allocated_height(widget_);
    if (w <= 0 || h <= 0)
        return false;
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget_);
    // The centre first, then points further out, until one is the control's
    // own and no child's.
    auto own = [&](int px, int py) {
        int tx = 0, ty = 0;
        if (!gtk_widget_translate_coordinates(widget_, toplevel, px, py, &tx, &ty))
            return false;
        TForm* form = Host().ParentForm(control_);
        // A container's own point is one where the pointer passes through
        // it and nothing above it.
        return form && DeepestAt(*form, toplevel, tx, ty, &control_) == &control_;
    };
    if (own(w / 2, h / 2)) {
        x = w / 2;
        y = h / 2;
        return true;
    }
    // Tries a grid starting at 1,1. In a widget of 10 by 6 the first pass takes x 1, 3, 5, 7, 9 on
    // rows 1, 3 and 5, and the first point that fits ends the search.
    for (int step = 2; step < std::max(w, h); step += 2)
        for (int py = 1; py < h; py += step)
            for (int px = 1; px < w; px += step)
                if (own(px, py)) {
                    x = px;
                    y = py;
                    return true;
                }
    return false;
}

gboolean TPeer::OnPress(GtkWidget*, GdkEventButton* event, TPeer* self)
{
    // GDK reports a double click as an extra event after the ordinary presses. For button 1 it is
    // swallowed without counting as a press; other buttons travel on to the parent.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS)
        return event->button == 1;
    self->mouseDown_ = true;
    return TRUE;
}

gboolean TPeer::OnRelease(GtkWidget*, GdkEventButton* event, TPeer* self)
{
    if (event->button != 1)
        return FALSE;
    // Only a release that follows a press taken by OnPress is a click. The flag is cleared before
    // UserClick, so whatever runs inside it finds the press already used up.
    if (self->mouseDown_) {
        self->mouseDown_ = false;
        if (TFormPeer* f = self->Form(); f && !f->Blocked())
            Host().UserClick(self->control_);
    }
    return TRUE;
}

// Makes the given widget the one that reports clicks and shows the cursor. The events must be
// added to its mask, or GDK would not deliver them to the handlers.
void TPeer::TakeClicks(GtkWidget* eventBox)
{
    cursorWidget_ = eventBox;
    gtk_widget_add_events(
        eventBox, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    Connect(eventBox, "button-press-event", G_CALLBACK(&TPeer::OnPress));
    Connect(eventBox, "button-release-event", G_CALLBACK(&TPeer::OnRelease));
    auto onEnter = +[](GtkWidget* w, GdkEventCrossing*, TPeer* self) -> gboolean {
        if (self->shownCursor_ != crDefault)
            gdk_window_set_cursor(gtk_widget_get_window(w), CursorFor(gtk_widget_get_display(w), self->shownCursor_));
        return FALSE;
    };
    auto onLeave = +[](GtkWidget* w, GdkEventCrossing*, TPeer* self) -> gboolean {
        // A null cursor lets the window inherit its parent window's again, undoing what entering
        // set.
        if (self->shownCursor_ != crDefault)
            gdk_window_set_cursor(gtk_widget_get_window(w), nullptr);
        return FALSE;
    };
    Connect(eventBox, "enter-notify-event", G_CALLBACK(onEnter));
    Connect(eventBox, "leave-notify-event", G_CALLBACK(onLeave));
}

// ---- Shared helpers

TControl* ControlAt(TFormPeer& form, int rootX, int rootY)
{
    // Root coordinates become window coordinates by taking off the window's origin: with the
    // origin at 100,50, the point 130,70 is looked up at 30,20. Null before the window is
    // realized. A bare spot on a container falls through, in the end to the form.
    GtkWidget* toplevel = form.Widget();
    GdkWindow* window = gtk_widget_get_window(toplevel);
    if (!window)
        return nullptr;
    int ox = 0, oy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    return DeepestAt(form.FormControl(), toplevel, rootX - ox, rootY - oy);
}

// Gives the widget's top left corner on the root window, such as 108,80 for a window at 100,50 and
// an offset of 8,30. On false x and y are left as they were.
bool RootOrigin(GtkWidget* widget, int& x, int& y)
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    GdkWindow* window = toplevel ? gtk_widget_get_window(toplevel) : nullptr;
    if (!window)
        return false;
    int ox = 0, oy = 0, wx = 0, wy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    if (widget != toplevel && !gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &wx, &wy))
        return false;
    x = ox + wx;
    y = oy + wy;
    return true;
}

// Carries out pending resizes at once instead of at GTK's next layout pass, so sizes can be read
// straight after. Only visible windows that have a peer are touched, not others in the process.
void Layout()
{
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        auto* w = GTK_WIDGET(l->data);
        if (TPeer::From(w) && gtk_widget_get_visible(w)) {
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gtk_container_check_resize(GTK_CONTAINER(w));
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
    }
    g_list_free(all);
}

gboolean PaintFace(GtkWidget* widget, cairo_t* cr, gpointer)
{
    GtkStyleContext* style = gtk_widget_get_style_context(gtk_widget_get_toplevel(widget));
    // This grey stays in use when the theme defines no such colour, as the lookup writes to face
    // only on success.
    GdkRGBA face{0.94, 0.94, 0.94, 1};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_lookup_color(style, "theme_bg_color", &face);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_cairo_set_source_rgba(cr, &face);
    cairo_paint(cr);
    // FALSE lets drawing go on, so the widget's own content and children are painted over the
    // face.
    return FALSE;
}

} // namespace vcl::gtk
