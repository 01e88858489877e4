#pragma once
// Where a push button's glyph and caption lie across its content, the same
// for every back-end. Header only: a back-end built as a module of its own
// has no link to the layer's code.
#include <algorithm>

#include "vcl/Graphics.h"

namespace vcl {

struct TGlyphPlace {
    int Margin = 0; // from the content's left edge to the glyph
    int Spacing = 0; // from the glyph to the caption
};

// The glyph on the left: Margin from the edge (-1 centres glyph and caption
// together), then Spacing to the caption (-1 centres the caption in what is
// left). A caption wider than the margin leaves room for moves left rather
// than losing its last letters.
inline TGlyphPlace PlaceGlyph(int contentWidth, int glyphWidth, int textWidth, int margin, int spacing)
{
    if (textWidth == 0 || glyphWidth == 0)
        spacing = 0;
    if (margin == -1) {
        if (spacing == -1) {
            margin = (contentWidth - glyphWidth - textWidth) / 3;
            spacing = margin;
        } else {
            margin = (contentWidth - (glyphWidth + spacing + textWidth) + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (contentWidth - (margin + glyphWidth) - textWidth) / 2;
    }
    margin = std::max(0, std::min(margin, contentWidth - (glyphWidth + spacing + textWidth)));
    return {margin, spacing};
}

// The width of one of the glyph's images, which lie side by side.
inline int GlyphImageWidth(const TBitmap& glyph, int numGlyphs)
{
    return glyph.Empty() ? 0 : glyph.Width / std::max(1, numGlyphs);
}

// A designed length of the glyph as it shows at ppi: never less than a pixel
// unless there is none.
inline int ShownGlyphLength(int designed, int ppi) { return designed > 0 ? std::max(1, MulDiv(designed, ppi, 96)) : 0; }

struct TGlyphImage {
    int SrcX = 0; // where the image starts in the glyph
    bool Greyed = false; // drawn as a disabled button greys it
};

// A disabled button shows its designed second image where it has one;
// otherwise the first, greyed while disabled.
inline TGlyphImage ShownGlyphImage(int imageWidth, int numGlyphs, bool disabled)
{
    if (disabled && numGlyphs >= 2)
        return {imageWidth, false};
    return {0, disabled};
}

} // namespace vcl
