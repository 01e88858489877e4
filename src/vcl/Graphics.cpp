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

} // namespace vcl
