/*
 * Turns pictures kept as rows of characters into colours and pixels. MakeBitmap builds a picture,
 * and Pixel looks one character up in the palette; GreyedBitmap and ScaledPixels both read through
 * Pixel, so short rows and unknown characters come out transparent in both. Results are new values
 * and the source picture is left unchanged.
 */
#include "vcl/Graphics.h"

#include <algorithm>

namespace vcl {

// A key's position in PaletteKeys is its index in Palette, so Palette needs an entry for each key.
// rgb is left untouched when the answer is false.
bool TBitmap::Pixel(int x, int y, std::uint32_t& rgb) const
{
    // Rows may be shorter than Width; the test against the row's own size makes the lacking tail
    // transparent. It has to come after the tests of y, which guard Rows[y].
    if (y < 0 || y >= Height || x < 0 || x >= Width || x >= static_cast<int>(Rows[y].size()))
        return false;
    auto k = PaletteKeys.find(Rows[y][x]);
    if (k == std::string::npos)
        return false;
    rgb = Palette[k];
    return true;
}

TBitmap MakeBitmap(std::vector<std::string> rows, std::string keys, std::vector<std::uint32_t> palette)
{
    TBitmap b;
    b.Height = static_cast<int>(rows.size());
    // The longest row sets Width, so rows need no padding. This must run before rows is moved
    // from.
    for (auto& r : rows)
        b.Width = std::max(b.Width, static_cast<int>(r.size()));
    b.Rows = std::move(rows);
    b.PaletteKeys = std::move(keys);
    b.Palette = std::move(palette);
    return b;
}

TBitmap GreyedBitmap(const TBitmap& bitmap, int srcX, int width, std::uint32_t light, std::uint32_t shadow)
{
    // The extra row and column hold the light copy's offset. '.' is not among the keys "ls", so
    // whatever stays unpainted is transparent.
    std::vector<std::string> rows(static_cast<std::size_t>(bitmap.Height + 1),
                                  std::string(static_cast<std::size_t>(std::max(0, width) + 1), '.'));
    // Pass 0 paints the light copy at +1, +1, pass 1 the shadow in place. The shadow must come
    // second to win where they overlap: pixel (2, 3) puts light at (3, 4), which shadow covers if
    // (3, 4) shows too.
    for (int pass = 0; pass < 2; ++pass)
        for (int row = 0; row < bitmap.Height; ++row)
            for (int col = 0; col < width; ++col) {
                std::uint32_t rgb = 0;
                if (!bitmap.Pixel(srcX + col, row, rgb))
                    continue;
                // This light grey is left out along with white.
                if ((rgb & 0xFFFFFF) == 0xFFFFFF || (rgb & 0xFFFFFF) == 0xC0C0C0)
                    continue;
                rows[static_cast<std::size_t>(row + 1 - pass)][static_cast<std::size_t>(col + 1 - pass)] =
                    pass == 0 ? 'l' : 's';
            }
    return MakeBitmap(std::move(rows), "ls", {light, shadow});
}

TPixels ScaledPixels(const TBitmap& bitmap, int srcX, int width, int numerator, int denominator)
{
    TPixels out;
    if (bitmap.Empty() || width <= 0 || numerator <= 0 || denominator <= 0)
        return out;
    // Rounding may give 0, as for width 1 at 1/4, hence the minimum of one pixel.
    out.Width = std::max(1, MulDiv(width, numerator, denominator));
    out.Height = std::max(1, MulDiv(bitmap.Height, numerator, denominator));
    out.Argb.assign(static_cast<std::size_t>(out.Width) * out.Height, 0);
    // 0 can stand for transparent because an opaque pixel has its alpha set: black is 0xFF000000.
    auto source = [&](int x, int y) -> std::uint32_t {
        std::uint32_t rgb = 0;
        return bitmap.Pixel(srcX + x, y, rgb) ? 0xFF000000u | (rgb & 0xFFFFFF) : 0;
    };
    // At 192/96 k is 2, and target column 5 reads source column 2.
    if (numerator % denominator == 0) {
        const int k = numerator / denominator;
        for (int y = 0; y < out.Height; ++y)
            for (int x = 0; x < out.Width; ++x)
                out.Argb[static_cast<std::size_t>(y) * out.Width + x] = source(x / k, y / k);
        return out;
    }
    // Each target pixel covers [x0, x1) x [y0, y1) of the source; every
    // source pixel counts by how much of it lies inside.
    const double sx = static_cast<double>(width) / out.Width, sy = static_cast<double>(bitmap.Height) / out.Height;
    for (int ty = 0; ty < out.Height; ++ty) {
        const double y0 = ty * sy, y1 = (ty + 1) * sy;
        for (int tx = 0; tx < out.Width; ++tx) {
            const double x0 = tx * sx, x1 = (tx + 1) * sx;
            double a = 0, r = 0, g = 0, b = 0;
            for (int y = static_cast<int>(y0); y < y1 && y < bitmap.Height; ++y) {
                const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                for (int x = static_cast<int>(x0); x < x1 && x < width; ++x) {
                    const std::uint32_t p = source(x, y);
                    if (!p)
                        continue;
                    const double w = wy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                    a += w;
                    r += w * ((p >> 16) & 0xFF);
                    g += w * ((p >> 8) & 0xFF);
                    b += w * (p & 0xFF);
                }
            }
            if (a <= 0)
                continue;
            auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
            // Alpha divides by the whole area, the colours only by the opaque part a, so
            // transparent neighbours do not darken an edge: a half covered red pixel gets alpha
            // 128 and stays red 255.
            const std::uint32_t alpha = byte(255 * a / ((x1 - x0) * (y1 - y0)));
            if (alpha == 0)
                continue;
            out.Argb[static_cast<std::size_t>(ty) * out.Width + tx] =
                alpha << 24 | byte(r / a) << 16 | byte(g / a) << 8 | byte(b / a);
        }
    }
    return out;
}

TBitmap DragCursorBitmap()
{
    return MakeBitmap({"X",
                       // clang-format off
                       "XX",
                       "XoX",
                       "XooX",
                       "XoooX",
                       "XooooX",
                       "XoooooX",
                       "XooooooX",
                       "XoooooooX",
                       "XooooooooX",
                       "XoooooXXXXX",
                       "XooXooX",
                       "XoX.XooX",
                       "XX..XooX",
                       "X....XooX",
                       ".....XooX.XXXXXXXX",
                       "......XX..XooooooX",
                       "..........XoXXXXoX",
                       "..........XooooooX",
                       "..........XoXXXXoX",
                       "..........XooooooX",
                       // clang-format on
                       "..........XXXXXXXX"},
                      "Xo", {0x000000, 0xFFFFFF});
}

} // namespace vcl
