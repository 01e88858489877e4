// Peers by control kind, the hint window, a person's pointer coming to rest,
// and the screen.
#include "vcl/gtk/GtkBackend.h"

#include <algorithm>

namespace vcl::gtk {

namespace {

// A person's pointer has rested when it stayed this long.
constexpr guint kHoverMs = 400;

} // namespace

TGtkWindowDriver::TGtkWindowDriver() { theWindows = this; }

TGtkWindowDriver::~TGtkWindowDriver()
{
    if (hoverTimer_)
        g_source_remove(hoverTimer_);
    if (hintWindow_)
        gtk_widget_destroy(hintWindow_);
    // The last of the drivers to end: nothing of GTK's reaches the layer now.
    theWindows = nullptr;
    theHost = nullptr;
}

std::unique_ptr<IControlPeer> TGtkWindowDriver::CreatePeer(TControl& control)
{
    const TControlKind kind = control.Kind();
    switch (kind) {
    case TControlKind::Form:
        return std::make_unique<TFormPeer>(static_cast<TForm&>(control));
    case TControlKind::CheckBox:
    case TControlKind::GroupBox:
    case TControlKind::BitBtn:
        return MakeButtonPeer(control, kind);
    case TControlKind::ComboBox:
        return MakeComboPeer(static_cast<TComboBox&>(control));
    case TControlKind::SpinButton:
        return MakeSpinPeer(static_cast<TSpinButton&>(control));
    case TControlKind::TabSet:
        return MakeTabSetPeer(static_cast<TTabSet&>(control));
    default:
        return MakeStaticPeer(control, kind);
    }
}

// ---- Hints

GtkWidget* TGtkWindowDriver::HintWindow()
{
    if (!hintWindow_) {
        hintWindow_ = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_widget_set_name(hintWindow_, "ZemtarHint");
        gtk_window_set_type_hint(GTK_WINDOW(hintWindow_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_window_set_resizable(GTK_WINDOW(hintWindow_), FALSE);
        // A hint never takes the keyboard from the dialog it stands on.
        gtk_window_set_accept_focus(GTK_WINDOW(hintWindow_), FALSE);
        gtk_window_set_focus_on_map(GTK_WINDOW(hintWindow_), FALSE);
        hintLabel_ = gtk_label_new("");
        SetLabelFont(hintLabel_, SansSerif(false, clBlack));
        gtk_container_add(GTK_CONTAINER(hintWindow_), hintLabel_);
        gtk_widget_show(hintLabel_);
    }
    return hintWindow_;
}

void TGtkWindowDriver::ShowHintFor(TControl* control, const std::string& text)
{
    TPeer* peer = TPeer::Of(control);
    hintControl_ = peer && peer->Widget() ? control : nullptr;
    if (!hintControl_) {
        if (hintWindow_) {
            gtk_widget_hide(hintWindow_);
            gtk_label_set_text(GTK_LABEL(hintLabel_), "");
        }
        return;
    }
    GtkWidget* hint = HintWindow();
    // A popup of the control's window: where the display has no places of
    // its own for windows (Wayland), it is placed relative to that window,
    // by its control.
    GtkWidget* owner = gtk_widget_get_toplevel(peer->Widget());
    gtk_window_set_transient_for(GTK_WINDOW(hint), GTK_IS_WINDOW(owner) ? GTK_WINDOW(owner) : nullptr);
    // At the scale of the control's form.
    SetLabelFont(hintLabel_, HintFontFor(Host().ParentForm(*control)));
    gtk_label_set_text(GTK_LABEL(hintLabel_), text.c_str());
    gtk_window_resize(GTK_WINDOW(hint), 1, 1);
    // Under the control, where the pointer would have come to rest; a
    // person's pointer has the hint just below it.
    int x = 0, y = 0;
    RootOrigin(peer->Widget(), x, y);
    y += gtk_widget_get_allocated_height(peer->Widget()) + 2;
    GdkDisplay* display = gtk_widget_get_display(peer->Widget());
    if (!Host().Automated() && !PlacesInWindow(display)) {
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        gdk_device_get_position(pointer, nullptr, &x, &y);
        y += 20;
    }
    gtk_window_move(GTK_WINDOW(hint), x, y);
    gtk_widget_show(hint);
}

std::string TGtkWindowDriver::ShownHint() const
{
    if (!hintWindow_ || !gtk_widget_get_visible(hintWindow_))
        return {};
    return gtk_label_get_text(GTK_LABEL(hintLabel_));
}

// ---- A person's pointer

void TGtkWindowDriver::PointerMoved(TFormPeer& form, int rootX, int rootY)
{
    if (Host().Automated())
        return;
    TControl* at = ControlAt(form, rootX, rootY);
    if (at != hoverControl_) {
        hoverControl_ = at;
        hoverSuppressed_ = false;
        Host().UserCancelHint();
    }
    hoverForm_ = &form;
    if (hoverTimer_)
        g_source_remove(hoverTimer_);
    hoverTimer_ = hoverSuppressed_ || !at ? 0 : gdk_threads_add_timeout(kHoverMs, &TGtkWindowDriver::OnHover, this);
}

void TGtkWindowDriver::PointerLeft(TFormPeer& form)
{
    if (hoverForm_ != &form)
        return;
    if (hoverTimer_)
        g_source_remove(hoverTimer_);
    hoverTimer_ = 0;
    hoverForm_ = nullptr;
    hoverControl_ = nullptr;
    if (!Host().Automated())
        Host().UserCancelHint();
}

void TGtkWindowDriver::PointerPressed(TFormPeer&)
{
    // A click ends the hint, and it stays away until the pointer goes to
    // another control.
    hoverSuppressed_ = true;
    if (hoverTimer_)
        g_source_remove(hoverTimer_);
    hoverTimer_ = 0;
    Host().UserCancelHint();
}

gboolean TGtkWindowDriver::OnHover(gpointer self)
{
    auto* w = static_cast<TGtkWindowDriver*>(self);
    w->hoverTimer_ = 0;
    if (w->hoverControl_ && !w->hoverSuppressed_ && !Host().Automated())
        Host().UserMouseRest(w->hoverControl_);
    return G_SOURCE_REMOVE;
}

void TGtkWindowDriver::FormGone(TFormPeer& form)
{
    if (hoverForm_ == &form) {
        if (hoverTimer_)
            g_source_remove(hoverTimer_);
        hoverTimer_ = 0;
        hoverForm_ = nullptr;
        hoverControl_ = nullptr;
    }
    focusAsked_.erase(std::remove(focusAsked_.begin(), focusAsked_.end(), form.Widget()), focusAsked_.end());
}

bool TGtkWindowDriver::FocusAskedFor(GtkWidget* window) const
{
    return std::find(focusAsked_.begin(), focusAsked_.end(), window) != focusAsked_.end();
}

bool TGtkWindowDriver::TakeFocusAsked(GtkWidget* window)
{
    auto it = std::find(focusAsked_.begin(), focusAsked_.end(), window);
    if (it == focusAsked_.end())
        return false;
    focusAsked_.erase(focusAsked_.begin(), it + 1);
    return true;
}

// ---- The screen

int TGtkScreenDriver::Width() const
{
    GdkScreen* s = gdk_screen_get_default();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return s ? gdk_screen_get_width(s) : 640;
    G_GNUC_END_IGNORE_DEPRECATIONS
}

int TGtkScreenDriver::Height() const
{
    GdkScreen* s = gdk_screen_get_default();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return s ? gdk_screen_get_height(s) : 480;
    G_GNUC_END_IGNORE_DEPRECATIONS
}

} // namespace vcl::gtk
