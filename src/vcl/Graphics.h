#pragma once
// Colours, fonts and small bitmaps as the forms describe them. Back-ends decide
// how to draw them; the layer only carries the values.
#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

// number * numerator / denominator, rounded to the nearest, halves away from
// zero, as the platform's MulDiv rounds: how lengths designed at one number of
// pixels per inch become those of another.
constexpr int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long p = static_cast<long long>(number) * numerator;
    const long long d = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
    const long long n = denominator < 0 ? -p : p;
    return static_cast<int>(n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d));
}

using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = -0x7FFFFFF8; // a system colour, resolved by the back-end
constexpr TColor clBtnFace = -0x7FFFFFF1;

struct TFont {
    std::string Name = "System";
    int Height = -13;
    bool Bold = false;
    TColor Color = clWindowText;
    bool operator==(const TFont&) const = default;
};

// The font most controls of the forms carry.
inline TFont SansSerif(bool bold, TColor color = clBlack, int height = -11)
{
    return TFont{"MS Sans Serif", height, bold, color};
}

// A small palette image: one character a pixel, looked up in Palette ("." is
// transparent). Kept as text so the pictures live in source.
struct TBitmap {
    int Width = 0;
    int Height = 0;
    std::vector<std::string> Rows;
    std::string PaletteKeys; // one key character per colour
    std::vector<std::uint32_t> Palette; // 0xRRGGBB for each key
    bool Empty() const { return Width == 0 || Height == 0; }
    bool operator==(const TBitmap&) const = default;
    // Colour of a pixel; false where the pixel is transparent.
    bool Pixel(int x, int y, std::uint32_t& rgb) const;
};

TBitmap MakeBitmap(std::vector<std::string> rows, std::string keys, std::vector<std::uint32_t> palette);

// What a disabled button shows of columns [srcX, srcX + width) of a glyph:
// every pixel that shows becomes shadow, with a light copy one pixel down and
// right; the picture's white parts stay out. One pixel wider and higher.
TBitmap GreyedBitmap(const TBitmap& bitmap, int srcX, int width, std::uint32_t light, std::uint32_t shadow);

// Pixels as 0xAARRGGBB, alpha not premultiplied, row by row.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Argb;
    std::uint32_t At(int x, int y) const { return Argb[static_cast<std::size_t>(y) * Width + x]; }
};

// Columns [srcX, srcX + width) of the bitmap drawn at numerator/denominator
// of its size (MulDiv-rounded). A whole multiple repeats each pixel, so the
// picture stays crisp; any other ratio gives each pixel the average of the
// source area it covers, transparency included.
TPixels ScaledPixels(const TBitmap& bitmap, int srcX, int width, int numerator, int denominator);

// The drag cursor: an arrow over a small page, black with white inside
// (keys 'X' and 'o'), its hot spot at the top left.
TBitmap DragCursorBitmap();

} // namespace vcl
