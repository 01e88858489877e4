#include "vcl/Graphics.h"

#include <algorithm>

namespace vcl {

bool TBitmap::Pixel(int x, int y, std::uint32_t& rgb) const
{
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
    for (auto& r : rows)
        b.Width = std::max(b.Width, static_cast<int>(r.size()));
    b.Rows = std::move(rows);
    b.PaletteKeys = std::move(keys);
    b.Palette = std::move(palette);
    return b;
}

TBitmap GreyedBitmap(const TBitmap& bitmap, int srcX, int width, std::uint32_t light, std::uint32_t shadow)
{
    std::vector<std::string> rows(static_cast<std::size_t>(bitmap.Height + 1),
                                  std::string(static_cast<std::size_t>(std::max(0, width) + 1), '.'));
    for (int pass = 0; pass < 2; ++pass)
        for (int row = 0; row < bitmap.Height; ++row)
            for (int col = 0; col < width; ++col) {
                std::uint32_t rgb = 0;
                if (!bitmap.Pixel(srcX + col, row, rgb))
                    continue;
                if ((rgb & 0xFFFFFF) == 0xFFFFFF || (rgb & 0xFFFFFF) == 0xC0C0C0)
                    continue;
                rows[static_cast<std::size_t>(row + 1 - pass)][static_cast<std::size_t>(col + 1 - pass)] =
                    pass == 0 ? 'l' : 's';
            }
    return MakeBitmap(std::move(rows), "ls", {light, shadow});
}

TBitmap DragCursorBitmap()
{
    return MakeBitmap({"X",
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
                       "..........XXXXXXXX"},
                      "Xo", {0x000000, 0xFFFFFF});
}

} // namespace vcl
