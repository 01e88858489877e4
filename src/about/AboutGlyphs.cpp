/*
 * Holds the About form's two pictures as rows of text, one character a pixel, which
 * vcl::MakeBitmap turns into bitmaps. Each call passes the rows, a string of the letters used and
 * a list of colours. Letters and colours pair up by position, so the two must be changed together.
 * Letter case counts: G is grey and g is green.
 */
#include "about/AboutGlyphs.h"

// One letter a colour (K black, N navy, G grey, W white, g green, A aqua, Y yellow),
// as in the dialog's pictures; "." lets the face behind show.

namespace about {

namespace {

// The values are written 0xRRGGBB, with red in the high byte: navy is 0x000080 and yellow
// 0xFFFF00. A Windows COLORREF has the bytes the other way round, so values cannot be copied
// between the two unchanged.
constexpr std::uint32_t kAqua = 0x00FFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kNavy = 0x000080;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFF00;

} // namespace

// The little "Z" stamp bottom right is our own maker's mark.
vcl::TBitmap Emblem()
{
    // There are 32 rows of 32 characters, and an edit must keep each row's length. The stamp takes
    // the last 9 columns of the last 9 rows and covers the page's lower right corner.
    return vcl::MakeBitmap(
        {
            // clang-format off
            "................................",
            "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
            "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
            "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
            "..KWWGGGGGGGGGGGGGGGGGGGGGGWWK..",
            "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
            "..KWWWWWWWWKKKWWWWKKKWWWWKKKWK..",
            "..KWWGGGGWWKKKNNNNKKKNNNNKKKWK..",
            "..KWWWWWWWWKKKAAAAKKKAAAAKKKWK..",
            "..KWWWWWWWWWNAAAAAAAAAYYYANWWK..",
            "..KWWGGGGGWWNAAAAAAAAYYYYYNWWK..",
            "..KWWWWWWWWWNAAAAAAAAYYYYYNWWK..",
            "..KWWWWWWWWKKKAAAAAAAAYYYKKKWK..",
            "..KWWGGGGGWKKKAAAAAAAAAAAKKKWK..",
            "..KWWWWWWWWKKKAAgggAAAAAAKKKWK..",
            "..KWWWWWWWWWNAAgggggAAAAggNWWK..",
            "..KWWGGGGGWWNAgggggggAAgggNWWK..",
            "..KWWWWWWWWWNgggggggggggggNWWK..",
            "..KWWWWWWWWKKKggggKKKggggKKKWK..",
            "..KWWGGGGWWKKKNNNNKKKNNNNKKKWK..",
            "..KWWWWWWWWKKKWWWWKKKWWWWKKKWK..",
            "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
            "..KWWGGGGGGGGGGGGGGGGWWWWWWWWK..",
            "..KWWWWWWWWWWWWWWWWWWWWNNNNNNNNN",
            "..KWWWWWWWWWWWWWWWWWWWWNYYYYYYYN",
            "..KWWGGGGGGGGGGGGGGGGWWNNNNNNYYN",
            "..KWWWWWWWWWWWWWWWWWWWWNNNNNYYNN",
            "..KWWWWWWWWWWWWWWWWWWWWNNNNYYNNN",
            "..KWWGGGGGGGGGGGGGGWWWWNNNYYNNNN",
            "..KWWWWWWWWWWWWWWWWWWWWNNYYNNNNN",
            "..KKKKKKKKKKKKKKKKKKKKKNYYYYYYYN",
            ".......................NNNNNNNNN",
            // clang-format on
        },
        "KNGWgAY", {kBlack, kNavy, kGrey, kWhite, kGreen, kAqua, kYellow});
}

// Left half enabled, right half greyed.
vcl::TBitmap CheckMark()
{
    // Each half is 18 columns wide, and the grey mark repeats the green one 18 columns further
    // right: the lone g at column 2 of the ninth row has its G at column 20. The white is the grey
    // shape moved one pixel right and one down, seen where grey does not cover it, which gives the
    // disabled mark its engraved look. A change to the mark therefore has to be made in all three
    // colours.
    return vcl::MakeBitmap(
        {
            // clang-format off
            "....................................",
            "....................................",
            "..............gg................GG..",
            ".............gggg..............GGGG.",
            "............gggg..............GGGGWW",
            "...........gggg..............GGGGWW.",
            "..........gggg..............GGGGWW..",
            ".........gggg..............GGGGWW...",
            "..g.....gggg........G.....GGGGWW....",
            ".ggg...gggg........GGG...GGGGWW.....",
            ".gggg.gggg.........GGGG.GGGGWW......",
            "..ggggggg...........GGGGGGGWW.......",
            "...ggggg.............GGGGGWW........",
            "....ggg...............GGGWW.........",
            ".....g.................GWW..........",
            "........................W...........",
            "....................................",
            "....................................",
            // clang-format on
        },
        "GWg", {kGrey, kWhite, kGreen});
}

} // namespace about
