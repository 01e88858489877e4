#pragma once
// Colours, fonts and small bitmaps as the forms describe them. Back-ends decide
// how to draw them; the layer only carries the values.
#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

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
    std::string PaletteKeys;            // one key character per colour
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

// The drag cursor: an arrow over a small page, black with white inside
// (keys 'X' and 'o'), its hot spot at the top left.
TBitmap DragCursorBitmap();

} // namespace vcl
