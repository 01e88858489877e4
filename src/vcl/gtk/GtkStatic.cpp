// Controls that only show: labels (a GtkLabel in an event box, for its click
// and its hint), shapes, images, panels with their bevels, and the notebook
// and its pages, which hold other controls.
#include "vcl/gtk/GtkBackend.h"

namespace vcl::gtk {

namespace {

class TLabelPeer final : public TPeer {
public:
    explicit TLabelPeer(TLabel& label) : TPeer(label), label_(label)
    {
        GtkWidget* events = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(events), FALSE);
        text_ = gtk_label_new(nullptr);
        const float x = label.Alignment == TAlignment::taRightJustify ? 1.0f
            : label.Alignment == TAlignment::taCenter                 ? 0.5f
                                                                      : 0.0f;
        gtk_label_set_xalign(GTK_LABEL(text_), x);
        gtk_label_set_yalign(GTK_LABEL(text_), 0.0f);
        gtk_label_set_ellipsize(GTK_LABEL(text_), PANGO_ELLIPSIZE_END);
        gtk_container_add(GTK_CONTAINER(events), text_);
        gtk_widget_show(text_);
        if (!label.Transparent)
            g_signal_connect(events, "draw", G_CALLBACK(&PaintFace), nullptr);
        TakeClicks(events);
        Attach(events, nullptr);
    }

    std::string ShownCaption() const override { return FromMnemonic(gtk_label_get_label(GTK_LABEL(text_))); }

protected:
    void ApplyCaption() override
    {
        TSyncScope sync;
        gtk_label_set_text_with_mnemonic(GTK_LABEL(text_), ToMnemonic(label_.Caption()).c_str());
    }

    void ApplyFont() override { SetLabelFont(text_, Host().FontOf(label_)); }
    GtkWidget* AccessibleWidget() const override { return text_; }

private:
    TLabel& label_;
    GtkWidget* text_ = nullptr;
};

// The rest: shapes and images draw in an event box that takes their clicks;
// panels, notebooks and pages are a GtkFixed that holds their children.
class TDrawnPeer final : public TPeer {
public:
    TDrawnPeer(TControl& control, TControlKind kind) : TPeer(control), kind_(kind)
    {
        GtkWidget* container = nullptr;
        switch (kind) {
        case TControlKind::Shape:
            inner_ = gtk_drawing_area_new();
            g_signal_connect(inner_, "draw", G_CALLBACK(&TDrawnPeer::DrawShape), this);
            break;
        case TControlKind::Image:
            inner_ = gtk_image_new();
            gtk_widget_set_halign(inner_, GTK_ALIGN_START);
            gtk_widget_set_valign(inner_, GTK_ALIGN_START);
            break;
        default:
            // Panels, notebooks, pages: containers with the dialog's face.
            inner_ = container = gtk_fixed_new();
            g_signal_connect(inner_, "draw", G_CALLBACK(&PaintFace), nullptr);
            if (kind == TControlKind::Panel)
                g_signal_connect_after(inner_, "draw", G_CALLBACK(&TDrawnPeer::DrawPanel), this);
            break;
        }
        gtk_widget_show(inner_);
        if (container) {
            // A container lets the pointer through to what lies below, as
            // its toolkit's containers do.
            gtk_widget_set_can_focus(container, TRUE);
            Attach(container, container);
        } else {
            GtkWidget* events = gtk_event_box_new();
            gtk_event_box_set_visible_window(GTK_EVENT_BOX(events), FALSE);
            gtk_container_add(GTK_CONTAINER(events), inner_);
            TakeClicks(events);
            Attach(events, nullptr);
        }
        ApplyPicture();
    }

    std::string ShownCaption() const override { return caption_; }

    void Apply(TProp what) override
    {
        if (what == TProp::Glyph && Widget())
            ApplyPicture();
        else
            TPeer::Apply(what);
    }

protected:
    void ApplyCaption() override
    {
        caption_ = Control().Caption();
        if (kind_ == TControlKind::Panel)
            gtk_widget_queue_draw(inner_);
    }

    void ApplyBounds() override
    {
        TPeer::ApplyBounds();
        ApplyPicture();
    }

private:
    void ApplyPicture()
    {
        if (kind_ != TControlKind::Image || !inner_)
            return;
        auto& image = static_cast<TImage&>(Control());
        static const char* const icons[] = {nullptr, "dialog-warning", "dialog-error", "dialog-information",
                                            "dialog-question"};
        if (image.SystemIcon != TSystemIcon::None) {
            gtk_image_set_from_icon_name(GTK_IMAGE(inner_), icons[static_cast<int>(image.SystemIcon)],
                                         GTK_ICON_SIZE_DIALOG);
            gtk_image_set_pixel_size(GTK_IMAGE(inner_), std::max(1, std::min(image.Width(), image.Height())));
            return;
        }
        if (image.Stretch)
            SetStretchedImage(inner_, image.Picture, image.Width(), image.Height());
        else
            SetGlyphImage(inner_, image.Picture, 0, image.Picture.Width, TGlyphLook::Normal, PpiOf(image));
    }

    static gboolean DrawShape(GtkWidget* w, cairo_t* cr, TDrawnPeer* self)
    {
        auto& shape = static_cast<TShape&>(self->Control());
        const double width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
        if (shape.Shape == TShapeType::stCircle) {
            cairo_save(cr);
            cairo_translate(cr, width / 2, height / 2);
            cairo_scale(cr, std::max(0.5, width / 2 - 0.5), std::max(0.5, height / 2 - 0.5));
            cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
            cairo_restore(cr);
        } else {
            cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
        }
        SetSourceColor(cr, shape.BrushColor);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        return TRUE;
    }

    static gboolean DrawPanel(GtkWidget* w, cairo_t* cr, TDrawnPeer* self)
    {
        auto& panel = static_cast<TPanel&>(self->Control());
        double x = 0, y = 0, width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
        cairo_set_line_width(cr, 1);
        // One pixel a bevel: the outer one, then the inner one.
        for (TBevelCut cut : {panel.BevelOuter, panel.BevelInner}) {
            if (cut == TBevelCut::bvNone)
                continue;
            const double light = cut == TBevelCut::bvRaised ? 1.0 : 0.5, dark = cut == TBevelCut::bvRaised ? 0.5 : 1.0;
            cairo_set_source_rgb(cr, light, light, light);
            cairo_move_to(cr, x + 0.5, y + height - 1);
            cairo_line_to(cr, x + 0.5, y + 0.5);
            cairo_line_to(cr, x + width - 1, y + 0.5);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, dark, dark, dark);
            cairo_move_to(cr, x + width - 0.5, y);
            cairo_line_to(cr, x + width - 0.5, y + height - 0.5);
            cairo_line_to(cr, x, y + height - 0.5);
            cairo_stroke(cr);
            x += 1;
            y += 1;
            width -= 2;
            height -= 2;
        }
        if (!self->caption_.empty()) {
            PangoLayout* layout = gtk_widget_create_pango_layout(w, self->caption_.c_str());
            PangoFontDescription* d = FontDescription(Host().FontOf(panel));
            pango_layout_set_font_description(layout, d);
            pango_font_description_free(d);
            int tw = 0, th = 0;
            pango_layout_get_pixel_size(layout, &tw, &th);
            SetSourceColor(cr, Host().FontOf(panel).Color);
            cairo_move_to(cr, x + (width - tw) / 2, y + (height - th) / 2);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
        return FALSE;
    }

    TControlKind kind_;
    GtkWidget* inner_ = nullptr;
    std::string caption_;
};

} // namespace

std::unique_ptr<TPeer> MakeStaticPeer(TControl& control, TControlKind kind)
{
    if (kind == TControlKind::Label)
        return std::make_unique<TLabelPeer>(static_cast<TLabel&>(control));
    return std::make_unique<TDrawnPeer>(control, kind);
}

} // namespace vcl::gtk
