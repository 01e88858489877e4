// Buttons: check boxes (the layer decides the state: a toggle GTK makes by
// itself is put back before the layer hears of the click), group boxes (a
// GtkFrame behind the children), and push buttons with a glyph and a caption
// laid out as the layer's Margin and Spacing say.
#include "vcl/gtk/GtkBackend.h"

#include "vcl/ButtonLayout.h"

#include <algorithm>

namespace vcl::gtk {

namespace {

// Our style gives push buttons a one-pixel border and no padding.
constexpr int kButtonInset = 1;

class TCheckBoxPeer final : public TPeer {
public:
    explicit TCheckBoxPeer(TCheckBox& box) : TPeer(box), box_(box)
    {
        GtkWidget* check = gtk_check_button_new();
        // The label must exist before Attach, which applies the caption and the font through the
        // overrides below.
        label_ = gtk_label_new(nullptr);
        gtk_label_set_xalign(GTK_LABEL(label_), 0);
        gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_END);
        gtk_container_add(GTK_CONTAINER(check), label_);
        gtk_widget_show(label_);
        Connect(check, "clicked", G_CALLBACK(&TCheckBoxPeer::OnClicked));
        Attach(check, nullptr);
        // ApplyChecked is not virtual, so the base class cannot call it: the first state is shown
        // here, once Attach has set the widget.
        ApplyChecked();
    }

    void Apply(TProp what) override
    {
        if (what == TProp::Checked && Widget())
            ApplyChecked();
        else
            TPeer::Apply(what);
    }

    // The label's source text keeps its underscores and is never the ellipsized form, so the
    // caption converts back: "&Save_1" is held as "_Save__1" and returns as "&Save_1".
    std::string ShownCaption() const override { return FromMnemonic(gtk_label_get_label(GTK_LABEL(label_))); }
    bool ShownChecked() const override { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget())); }

protected:
    void ApplyCaption() override
    {
        TSyncScope sync;
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), ToMnemonic(box_.Caption()).c_str());
    }

    void ApplyFont() override { SetLabelFont(label_, Host().FontOf(box_)); }

private:
    void ApplyChecked()
    {
        // Setting a different state makes GTK emit "clicked"; within this scope OnClicked ignores
        // it, so the layer's own change is not reported as a user's click.
        TSyncScope sync;
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Widget()), box_.Checked());
    }

    static void OnClicked(GtkWidget*, TCheckBoxPeer* self)
    {
        if (Syncing())
            return;
        // GTK has already flipped the toggle when this handler runs. With the layer's box
        // unchecked, a click shows it checked, this line unchecks it, and UserClick then leaves
        // the decision to the layer. It comes before the Blocked test, so a dropped click leaves
        // no wrong state behind.
        self->ApplyChecked();
        if (TFormPeer* f = self->Form(); f && !f->Blocked())
            Host().UserClick(self->box_);
    }

    TCheckBox& box_;
    GtkWidget* label_ = nullptr;
};

class TGroupBoxPeer final : public TPeer {
public:
    explicit TGroupBoxPeer(TGroupBox& box) : TPeer(box), box_(box)
    {
        // No input window: like a group box of the platform it was
        // designed for, it lets the pointer through to what lies below.
        GtkWidget* fixed = gtk_fixed_new();
        gtk_widget_set_can_focus(fixed, TRUE);
        g_signal_connect(fixed, "draw", G_CALLBACK(&PaintFace), nullptr);
        frame_ = gtk_frame_new(nullptr);
        label_ = gtk_label_new(nullptr);
        gtk_frame_set_label_widget(GTK_FRAME(frame_), label_);
        gtk_fixed_put(GTK_FIXED(fixed), frame_, 0, 0);
        gtk_widget_show_all(fixed);
        // A frame shows no focus of its own: a ring around the caption does.
        g_signal_connect_after(fixed, "draw", G_CALLBACK(&TGroupBoxPeer::PaintFocus), this);
        g_signal_connect(fixed, "notify::has-focus",
                         G_CALLBACK(+[](GtkWidget* w, GParamSpec*, gpointer) { gtk_widget_queue_draw(w); }), nullptr);
        Attach(fixed, fixed);
    }

    // Where the focus ring goes, in the group box's coordinates; empty when
    // the group box has no focus or no caption.
    GdkRectangle FocusMark() const
    {
        GdkRectangle r{0, 0, 0, 0};
        GtkWidget* fixed = Widget();
        if (!fixed || !gtk_widget_has_focus(fixed) || box_.Caption().empty())
            return r;
        int x = 0, y = 0;
        if (!gtk_widget_translate_coordinates(label_, fixed, 0, 0, &x, &y))
            return r;
        return GdkRectangle{x - 1, y, gtk_widget_get_allocated_width(label_) + 2,
                            gtk_widget_get_allocated_height(label_)};
    }

    std::string ShownCaption() const override { return FromMnemonic(gtk_label_get_label(GTK_LABEL(label_))); }

protected:
    void ApplyBounds() override
    {
        TPeer::ApplyBounds();
        // A GtkFixed gives its children only the size they request, so the frame must be told to
        // fill the box. Negative sizes become 0, since -1 would mean no request to GTK.
        gtk_widget_set_size_request(frame_, std::max(0, box_.Width()), std::max(0, box_.Height()));
    }

    void ApplyCaption() override
    {
        TSyncScope sync;
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), ToMnemonic(box_.Caption()).c_str());
    }

    void ApplyFont() override { SetLabelFont(label_, Host().FontOf(box_)); }

private:
    static gboolean PaintFocus(GtkWidget* fixed, cairo_t* cr, TGroupBoxPeer* self)
    {
        const GdkRectangle r = self->FocusMark();
        if (r.width > 0 && r.height > 0)
            gtk_render_focus(gtk_widget_get_style_context(fixed), cr, r.x, r.y, r.width, r.height);
        return FALSE;
    }

    TGroupBox& box_;
    GtkWidget* frame_ = nullptr;
    GtkWidget* label_ = nullptr;
};

class TBitBtnPeer final : public TPeer {
public:
    explicit TBitBtnPeer(TBitBtn& button) : TPeer(button), button_(button)
    {
        GtkWidget* widget = gtk_button_new();
        // Which button shows as the default is the layer's (ApplyDefault),
        // not GTK's, which gives the look to whichever button has the focus.
        gtk_widget_set_can_default(widget, TRUE);
        gtk_widget_set_receives_default(widget, FALSE);
        inner_ = gtk_fixed_new();
        image_ = gtk_image_new();
        label_ = gtk_label_new(nullptr);
        gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_END);
        gtk_fixed_put(GTK_FIXED(inner_), image_, 0, 0);
        gtk_fixed_put(GTK_FIXED(inner_), label_, 0, 0);
        gtk_container_add(GTK_CONTAINER(widget), inner_);
        gtk_widget_show_all(inner_);
        Connect(widget, "clicked", G_CALLBACK(&TBitBtnPeer::OnClicked));
        Connect(widget, "state-flags-changed", G_CALLBACK(&TBitBtnPeer::OnStateChanged));
        Connect(widget, "notify::scale-factor", G_CALLBACK(&TBitBtnPeer::OnScaleChanged));
        // Attach shows every property in turn: the layout follows once.
        attaching_ = true;
        Attach(widget, nullptr);
        attaching_ = false;
        ApplyGlyph();
        ApplyLayout();
    }

    void Apply(TProp what) override
    {
        if (!Widget())
            return;
        switch (what) {
        case TProp::Default:
            if (TFormPeer* f = Form())
                f->ApplyDefault();
            break;
        case TProp::Glyph:
            ApplyGlyph();
            ApplyLayout();
            break;
        default:
            TPeer::Apply(what);
            break;
        }
    }

    std::string ShownCaption() const override { return FromMnemonic(gtk_label_get_label(GTK_LABEL(label_))); }

protected:
    void ApplyBounds() override
    {
        TPeer::ApplyBounds();
        ApplyLayout();
    }

    void ApplyDue() override
    {
        // Only a layout put off while the button did not show is made up for here.
        if (layoutDue_)
            ApplyLayout();
    }

    void ApplyCaption() override
    {
        {
            TSyncScope sync;
            gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), ToMnemonic(button_.Caption()).c_str());
            gtk_widget_set_visible(label_, !button_.Caption().empty());
        }
        ApplyLayout();
    }

    void ApplyFont() override
    {
        SetLabelFont(label_, Host().FontOf(button_));
        ApplyLayout();
    }

private:
    int GlyphWidth() const { return GlyphImageWidth(button_.Glyph, button_.NumGlyphs); }

    void ApplyGlyph()
    {
        const TBitmap& glyph = button_.Glyph;
        const int w = GlyphWidth();
        // The widget's state is read, not the layer's, because GTK also makes a button insensitive
        // through its parents.
        const bool disabled = (gtk_widget_get_state_flags(Widget()) & GTK_STATE_FLAG_INSENSITIVE) != 0;
        const int ppi = PpiOf(button_);
        if (w > 0) {
            const TGlyphImage shown = ShownGlyphImage(w, button_.NumGlyphs, disabled);
            SetGlyphImage(image_, glyph, shown.SrcX, w, shown.Greyed ? TGlyphLook::Greyed : TGlyphLook::Normal, ppi);
        } else {
            gtk_image_clear(GTK_IMAGE(image_));
        }
        gtk_widget_set_visible(image_, w > 0);
    }

    // Measuring the caption costs its label's style and text layout: a
    // button that does not show yet is laid out when it comes to show
    // (ApplyDue), once, and GTK's measure of what shows serves both.
    void ApplyLayout()
    {
        if (!inner_ || attaching_)
            return;
        if (!Shows()) {
            layoutDue_ = true;
            return;
        }
        layoutDue_ = false;
        // The inset is taken from both sides: a button 75 wide leaves 73 for its contents.
        const int cw = std::max(0, button_.Width() - 2 * kButtonInset);
        const int ch = std::max(0, button_.Height() - 2 * kButtonInset);
        const int ppi = PpiOf(button_);
        const int glyphW = ShownGlyphLength(GlyphWidth(), ppi),
                  glyphH = ShownGlyphLength(button_.Glyph.Empty() ? 0 : button_.Glyph.Height, ppi);
        int textW = 0, textH = 0;
        if (!button_.Caption().empty()) {
            // The last layout's size request would hold the measure at no less than its old size,
            // so it is cleared first. The natural sizes are then taken, as an ellipsizing label's
            // minimum is far narrower than its text.
            gtk_widget_set_size_request(label_, -1, -1);
            gtk_widget_get_preferred_width(label_, nullptr, &textW);
            gtk_widget_get_preferred_height(label_, nullptr, &textH);
        }
        const TGlyphPlace place =
            PlaceGlyph(cw, glyphW, textW, ScaledFor(button_, button_.Margin), ScaledFor(button_, button_.Spacing));
        const int margin = place.Margin, spacing = place.Spacing;
        // The added 1 rounds an odd remainder downwards on the screen: a glyph 16 high in 23
        // starts at 4. One taller than the button starts at 0 and not above it.
        const int glyphX = margin, glyphY = std::max(0, (ch - glyphH + 1) / 2);
        const int textX = glyphX + glyphW + spacing;
        const int room = std::max(0, cw - textX);
        TSyncScope sync;
        gtk_fixed_move(GTK_FIXED(inner_), image_, glyphX, glyphY);
        // Without a request the GtkFixed would shrink the label to its ellipsized minimum. With 73
        // inside and the text starting at 24, 49 remain: a caption 60 wide gets 49 and an
        // ellipsis, one 30 wide keeps its 30.
        gtk_widget_set_size_request(label_, std::min(textW, room), std::min(textH, ch));
        gtk_fixed_move(GTK_FIXED(inner_), label_, textX, std::max(0, (ch - textH + 1) / 2));
    }

    static void OnClicked(GtkWidget*, TBitBtnPeer* self)
    {
        if (Syncing())
            return;
        // The click's action may close the form, so nothing of self is used after UserClick.
        if (TFormPeer* f = self->Form(); f && !f->Blocked())
            Host().UserClick(self->button_);
    }

    static void OnStateChanged(GtkWidget* w, GtkStateFlags previous, TBitBtnPeer* self)
    {
        // The exclusive or leaves the flags that changed, so hovering or pressing does not build
        // the picture again.
        if (((gtk_widget_get_state_flags(w) ^ previous) & GTK_STATE_FLAG_INSENSITIVE) != 0)
            self->ApplyGlyph();
    }

    // The picture's pixels are made for one scale factor. Its size in logical pixels stays the
    // same, so no new layout is needed.
    static void OnScaleChanged(GtkWidget*, GParamSpec*, TBitBtnPeer* self) { self->ApplyGlyph(); }

    TBitBtn& button_;
    GtkWidget* inner_ = nullptr;
    GtkWidget* image_ = nullptr;
    GtkWidget* label_ = nullptr;
    bool attaching_ = false;
    // Set when ApplyLayout is asked for while the button does not show, and cleared by the next
    // layout that runs.
    bool layoutDue_ = false;
};

} // namespace

// The casts are unchecked, so kind must match the control's real class; any kind other than the
// two named is taken for a TBitBtn.
std::unique_ptr<TPeer> MakeButtonPeer(TControl& control, TControlKind kind)
{
    switch (kind) {
    case TControlKind::CheckBox:
        return std::make_unique<TCheckBoxPeer>(static_cast<TCheckBox&>(control));
    case TControlKind::GroupBox:
        return std::make_unique<TGroupBoxPeer>(static_cast<TGroupBox&>(control));
    default:
        return std::make_unique<TBitBtnPeer>(static_cast<TBitBtn&>(control));
    }
}

} // namespace vcl::gtk
