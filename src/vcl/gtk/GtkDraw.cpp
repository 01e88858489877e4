// Texts, fonts, colours, the layer's palette bitmaps as pictures, and cursors.
#include "vcl/gtk/GtkBackend.h"

#include <cctype>

namespace vcl::gtk {

namespace {

bool IsDialogFont(const std::string& name)
{
    return name == "MS Sans Serif" || name == "System" || name == "MS Shell Dlg";
}

// The fonts the forms name are those of another platform; these look alike,
// a little smaller, since the designed font is narrower for its height and
// the captions were fitted to it.
std::string FamilyFor(const std::string& name)
{
    return IsDialogFont(name) ? "Liberation Sans,Arial,Sans" : name + ",Sans";
}
constexpr double kDialogFontScale = 0.95;

bool IsPlainText(TColor color) { return color == clBlack || color == clWindowText; }

} // namespace

std::string ToMnemonic(const std::string& caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        char c = caption[i];
        if (c == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

std::string FromMnemonic(const std::string& label)
{
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        char c = label[i];
        if (c == '_') {
            if (i + 1 < label.size() && label[i + 1] == '_') {
                out += '_';
                ++i;
            } else {
                out += '&';
            }
        } else if (c == '&') {
            out += "&&";
        } else {
            out += c;
        }
    }
    return out;
}

PangoFontDescription* FontDescription(const TFont& font)
{
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, FamilyFor(font.Name).c_str());
    // A negative height is the characters' height in pixels; a positive one
    // includes the line's internal leading.
    double pixels = font.Height < 0 ? -font.Height : std::max(1, font.Height * 4 / 5);
    if (IsDialogFont(font.Name))
        pixels *= kDialogFontScale;
    pango_font_description_set_absolute_size(d, pixels * PANGO_SCALE);
    pango_font_description_set_weight(d, font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return d;
}

PangoAttrList* FontAttributes(const TFont& font)
{
    PangoAttrList* list = pango_attr_list_new();
    PangoFontDescription* d = FontDescription(font);
    pango_attr_list_insert(list, pango_attr_font_desc_new(d));
    pango_font_description_free(d);
    // The theme's text colour, which greys a disabled control, unless the
    // form asks for another.
    if (!IsPlainText(font.Color) && font.Color >= 0) {
        auto c = static_cast<guint32>(font.Color);
        // TColor keeps blue in its high byte, red in its low one.
        pango_attr_list_insert(list,
                               pango_attr_foreground_new(static_cast<guint16>((c & 0xFF) * 257),
                                                         static_cast<guint16>(((c >> 8) & 0xFF) * 257),
                                                         static_cast<guint16>(((c >> 16) & 0xFF) * 257)));
    }
    return list;
}

void SetLabelFont(GtkWidget* label, const TFont& font)
{
    PangoAttrList* list = FontAttributes(font);
    gtk_label_set_attributes(GTK_LABEL(label), list);
    pango_attr_list_unref(list);
}

GdkPixbuf* StretchPixbuf(const TBitmap& bitmap, int width, int height)
{
    GdkPixbuf* full = MakePixbuf(bitmap);
    if (!full || width <= 0 || height <= 0)
        return full;
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(full, width, height, GDK_INTERP_NEAREST);
    g_object_unref(full);
    return scaled;
}

void SetSourceColor(cairo_t* cr, TColor color)
{
    if (color < 0) {
        // A system colour: the text colour, or the face of the dialog.
        const double v = color == clWindowText ? 0.0 : 0.94;
        cairo_set_source_rgb(cr, v, v, v);
        return;
    }
    auto c = static_cast<guint32>(color);
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

GdkCursor* CursorFor(GdkDisplay* display, TCursor cursor)
{
    if (cursor != crDrag)
        return nullptr;
    // Kept for the process, as the module is.
    static GdkCursor* drag = nullptr;
    if (!drag) {
        const TBitmap picture = DragCursorBitmap();
        GdkPixbuf* pb = MakePixbuf(picture);
        drag = gdk_cursor_new_from_pixbuf(display, pb, 0, 0);
        g_object_unref(pb);
    }
    return drag;
}

} // namespace vcl::gtk
