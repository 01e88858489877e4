// The screen's pixels per inch and pictures at the forms' scale. GTK scales
// whole windows by the monitor's scale factor itself: the layer's lengths are
// logical pixels, and only text scaling (Xft.dpi, GDK_DPI_SCALE) reaches the
// layer, so that the controls grow with their captions.
#include "vcl/gtk/GtkBackend.h"

#include <cmath>

namespace vcl::gtk {

namespace {

GdkPixbuf* PixbufOf(const TPixels& px)
{
    if (px.Argb.empty())
        return nullptr;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, px.Width, px.Height);
    guchar* out = gdk_pixbuf_get_pixels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < px.Height; ++y)
        for (int x = 0; x < px.Width; ++x) {
            const std::uint32_t p = px.At(x, y);
            guchar* o = out + y * stride + x * 4;
            o[0] = (p >> 16) & 0xFF;
            o[1] = (p >> 8) & 0xFF;
            o[2] = p & 0xFF;
            o[3] = p >> 24;
        }
    return pb;
}

void SetImage(GtkWidget* image, const TPixels& px, int scale)
{
    GdkPixbuf* pb = PixbufOf(px);
    if (!pb) {
        gtk_image_clear(GTK_IMAGE(image));
        return;
    }
    cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(pb, scale, nullptr);
    gtk_image_set_from_surface(GTK_IMAGE(image), surface);
    cairo_surface_destroy(surface);
    g_object_unref(pb);
}

} // namespace

int TGtkScreenDriver::PixelsPerInch() const
{
    // GTK's resolution for text: Xft.dpi over the scale factor, times
    // GDK_DPI_SCALE; none set is 96.
    GdkScreen* s = gdk_screen_get_default();
    const double resolution = s ? gdk_screen_get_resolution(s) : -1;
    return resolution > 0 ? static_cast<int>(std::lround(resolution)) : 96;
}

int PpiOf(const TControl& control) { return vcl::PpiOf(Host().ParentForm(control)); }
int ScaledFor(const TControl& control, int designed) { return vcl::ScaledFor(Host().ParentForm(control), designed); }

GdkPixbuf* MakePixbuf(const TBitmap& bitmap) { return PixbufOf(ScaledPixels(bitmap, 0, bitmap.Width, 1, 1)); }

void SetGlyphImage(GtkWidget* image, const TBitmap& bitmap, int srcX, int width, TGlyphLook look, int ppi)
{
    const int scale = std::max(1, gtk_widget_get_scale_factor(image));
    if (look == TGlyphLook::Greyed) {
        const TBitmap greyed = GreyedBitmap(bitmap, srcX, width, 0xFFFFFF, 0x808080);
        SetImage(image, ScaledPixels(greyed, 0, greyed.Width, ppi * scale, 96), scale);
        return;
    }
    SetImage(image, ScaledPixels(bitmap, srcX, width, ppi * scale, 96), scale);
}

void SetStretchedImage(GtkWidget* image, const TBitmap& bitmap, int width, int height)
{
    const int scale = std::max(1, gtk_widget_get_scale_factor(image));
    if (bitmap.Empty() || width <= 0 || height <= 0) {
        gtk_image_clear(GTK_IMAGE(image));
        return;
    }
    // In proportion, as the forms' pictures are: by the ratio of widths.
    if (width * bitmap.Height == height * bitmap.Width) {
        SetImage(image, ScaledPixels(bitmap, 0, bitmap.Width, width * scale, bitmap.Width), scale);
        return;
    }
    GdkPixbuf* pb = StretchPixbuf(bitmap, width, height);
    gtk_image_set_from_pixbuf(GTK_IMAGE(image), pb);
    if (pb)
        g_object_unref(pb);
}

} // namespace vcl::gtk
