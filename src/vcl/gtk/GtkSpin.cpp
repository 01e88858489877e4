// Spin buttons: an upper and a lower half, each a small GtkButton with its
// glyph. Pressing and releasing the mouse are the layer's; it repeats the
// steps. The half last pressed holds the focus. An assistive tool's click
// on a half is one step.
#include "vcl/gtk/GtkBackend.h"

#include <algorithm>

namespace vcl::gtk {

namespace {

class TSpinPeer final : public TPeer {
public:
    explicit TSpinPeer(TSpinButton& spin) : TPeer(spin), spin_(spin)
    {
        GtkWidget* fixed = gtk_fixed_new();
        for (int i = 0; i < 2; ++i) {
            halves_[i] = gtk_button_new();
            images_[i] = gtk_image_new();
            gtk_container_add(GTK_CONTAINER(halves_[i]), images_[i]);
            gtk_widget_set_focus_on_click(halves_[i], FALSE);
            // Enter is never a spin button's: it shows no default look.
            gtk_widget_set_receives_default(halves_[i], FALSE);
            gtk_fixed_put(GTK_FIXED(fixed), halves_[i], 0, 0);
            Connect(halves_[i], "button-press-event", G_CALLBACK(&TSpinPeer::OnPress));
            Connect(halves_[i], "button-release-event", G_CALLBACK(&TSpinPeer::OnRelease));
            Connect(halves_[i], "state-flags-changed", G_CALLBACK(&TSpinPeer::OnStateChanged));
            Connect(halves_[i], "notify::scale-factor", G_CALLBACK(&TSpinPeer::OnScaleChanged));
            Connect(halves_[i], "clicked", G_CALLBACK(&TSpinPeer::OnClicked));
        }
        gtk_widget_show_all(fixed);
        Attach(fixed, nullptr);
        ApplyGlyphs();
        ApplyHalfNames();
    }

    void Announce(TAccessibleChange change) override
    {
        TPeer::Announce(change);
        if (change == TAccessibleChange::Name && Widget() && !HeldBack())
            ApplyHalfNames();
    }

    GtkWidget* FocusWidget() const override { return halves_[focusedHalf_]; }

    void Apply(TProp what) override
    {
        if (what == TProp::Glyph && Widget())
            ApplyGlyphs();
        else
            TPeer::Apply(what);
    }

    bool ClickPoint(int& x, int& y) const override
    {
        x = gtk_widget_get_allocated_width(Widget()) / 2;
        y = gtk_widget_get_allocated_height(Widget()) / 4;
        return x > 0 && y > 0;
    }

protected:
    void ApplyBounds() override
    {
        TPeer::ApplyBounds();
        const int w = std::max(0, spin_.Width()), h = std::max(0, spin_.Height());
        const int mid = h / 2;
        TSyncScope sync;
        gtk_widget_set_size_request(halves_[0], w, mid);
        gtk_fixed_move(GTK_FIXED(Widget()), halves_[1], 0, mid);
        gtk_widget_set_size_request(halves_[1], w, h - mid);
    }

    void ApplyHint() override
    {
        TPeer::ApplyHint();
        ApplyHalfNames();
        for (int i = 0; i < 2; ++i)
            if (AtkObject* a = gtk_widget_get_accessible(halves_[i]))
                atk_object_set_description(a, spin_.Hint().c_str());
    }

private:
    void ApplyHalfNames()
    {
        for (int i = 0; i < 2; ++i)
            if (AtkObject* a = gtk_widget_get_accessible(halves_[i])) {
                SpeakThrough(halves_[i]);
                atk_object_set_name(a, SpinHalfName(spin_, i == 0).c_str());
            }
    }

    void ApplyGlyphs()
    {
        for (int i = 0; i < 2; ++i) {
            const TBitmap& g = i == 0 ? spin_.UpGlyph : spin_.DownGlyph;
            const bool disabled = (gtk_widget_get_state_flags(halves_[i]) & GTK_STATE_FLAG_INSENSITIVE) != 0;
            SetGlyphImage(images_[i], g, 0, g.Width, disabled ? TGlyphLook::Greyed : TGlyphLook::Normal, PpiOf(spin_));
        }
    }

    int HalfOf(GtkWidget* w) const { return w == halves_[0] ? 0 : 1; }

    static gboolean OnPress(GtkWidget* w, GdkEventButton* event, TSpinPeer* self)
    {
        if (event->button != 1 || event->type != GDK_BUTTON_PRESS)
            return FALSE;
        TFormPeer* f = self->Form();
        if (!f || f->Blocked())
            return TRUE;
        self->focusedHalf_ = self->HalfOf(w);
        self->pressed_ = true;
        Host().UserSpinPress(self->spin_, self->focusedHalf_ == 0);
        // The button shows itself pressed until the release.
        return FALSE;
    }

    static gboolean OnRelease(GtkWidget*, GdkEventButton* event, TSpinPeer* self)
    {
        if (event->button != 1 || !self->pressed_)
            return FALSE;
        self->pressed_ = false;
        Host().UserSpinRelease(self->spin_);
        return FALSE;
    }

    // A click that no input made (an assistive tool's action, which GTK
    // runs from an idle call): one step. The pointer's clicks have stepped
    // at their press already, and keys are the layer's.
    static void OnClicked(GtkWidget* w, TSpinPeer* self)
    {
        GdkEvent* event = gtk_get_current_event();
        if (event)
            gdk_event_free(event);
        if (event || Syncing())
            return;
        TFormPeer* f = self->Form();
        if (!f || f->Blocked() || !gtk_widget_is_sensitive(w))
            return;
        Host().UserSpinPress(self->spin_, self->HalfOf(w) == 0);
        Host().UserSpinRelease(self->spin_);
    }

    static void OnStateChanged(GtkWidget* w, GtkStateFlags previous, TSpinPeer* self)
    {
        if (((gtk_widget_get_state_flags(w) ^ previous) & GTK_STATE_FLAG_INSENSITIVE) != 0)
            self->ApplyGlyphs();
    }

    static void OnScaleChanged(GtkWidget*, GParamSpec*, TSpinPeer* self) { self->ApplyGlyphs(); }

    TSpinButton& spin_;
    GtkWidget* halves_[2] = {};
    GtkWidget* images_[2] = {};
    int focusedHalf_ = 0;
    bool pressed_ = false;
};

} // namespace

std::unique_ptr<TPeer> MakeSpinPeer(TSpinButton& spin) { return std::make_unique<TSpinPeer>(spin); }

} // namespace vcl::gtk
