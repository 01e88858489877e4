/*
 * Draws the dialog's button pictures and its icon as rows of letters and hands them to
 * vcl::MakeBitmap. Each function passes three things: the rows, a string naming the letters used,
 * and a list of colours in the same order as that string. The functions share the colour constants
 * below and keep no state, so they can be called in any order. The dialog code calls them while it
 * builds its controls. Rows of one picture must all have the same length, and every letter other
 * than the dot must appear in the letter string.
 */
#include "dialog/Glyphs.h"

// One letter a colour (K black, N navy, G grey, W white, g green, A aqua, Y yellow,
// B blue) so each picture can be read in the source; "." lets the button face show.

namespace glyphs {

namespace {

// Colours are written as 0xRRGGBB, red in the high byte and blue in the low one: navy is 0x000080
// and yellow 0xFFFF00. This is the reverse of a Windows COLORREF, so these values cannot be
// swapped with one.
constexpr std::uint32_t kAqua = 0x00FFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kNavy = 0x000080;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFF00;

} // namespace

vcl::TBitmap Arrow()
{
    // The widest row is the fifth of nine, so the point sits on the middle line. The blank rows
    // above and below keep the triangle centred when the picture is centred on a button.
    return vcl::MakeBitmap(
        {
            // clang-format off
            ".........",
            "..K......",
            "..KK.....",
            "..KKK....",
            "..KKKK...",
            "..KKK....",
            "..KK.....",
            "..K......",
            ".........",
            // clang-format on
        },
        "K", {kBlack});
}

// Left half enabled, right half the greyed form with its white shadow.
vcl::TBitmap Frame()
{
    // Two pictures of 18 columns each. The right one repeats the left one's handles 18 columns
    // further on: the handle at columns 1 and 2 returns at 19 and 20. A change to the outline must
    // be made in both halves, and the width must stay even so that it splits into two equal
    // pictures.
    return vcl::MakeBitmap(
        {
            // clang-format off
            "....................................",
            ".KK.....KK.....KK..GG.....GG.....GG.",
            ".KKNNNNNKKNNNNNKK..GGGGGGGGGGGGGGGGW",
            "..N............N....GWWWWWWWWWWWWGWW",
            "..N............N....GW...........GW.",
            "..N............N....GW...........GW.",
            ".KK............KK..GGW...........GG.",
            ".KK............KK..GGW...........GGW",
            "..N............N....GW...........GWW",
            "..N............N....GW...........GW.",
            "..N............N....GW...........GW.",
            ".KKNNNNNKKNNNNNKK..GGGGGGGGGGGGGGGG.",
            ".KK.....KK.....KK..GGWWWWWGGWWWWWGGW",
            "....................WW.....WW.....WW",
            // clang-format on
        },
        "KNGW", {kBlack, kNavy, kGrey, kWhite});
}

// The tick breaks out of the box; a gap in the outline keeps the two apart.
vcl::TBitmap Tick()
{
    // The box fills the 12 left-hand columns from the fourth row down, and the tick runs out to
    // column 16. Widening the box would close the gap at its top right corner, where the tick
    // leaves it.
    return vcl::MakeBitmap(
        {
            // clang-format off
            "..............KK",
            ".............KKK",
            "............KKK.",
            "KKKKKKKKKK.KKK..",
            "KWWWWWWWWWKKK...",
            "KWWWWWWWWKKK....",
            "KWKWWWWWKKK.....",
            "KWKKWWWKKKWK....",
            "KWKKKWKKKWWK....",
            "KWWKKKKKWWWK....",
            "KWWWKKKWWWWK....",
            "KWWWWKWWWWWK....",
            "KWWWWWWWWWWK....",
            "KKKKKKKKKKKK....",
            // clang-format on
        },
        "KW", {kBlack, kWhite});
}

vcl::TBitmap Up()
{
    // The same triangle as Down, turned over. The blank row is at the top here and at the bottom
    // there, so the wide sides of the two face each other when Up stands above Down.
    return vcl::MakeBitmap(
        {
            // clang-format off
            "...........",
            ".....K.....",
            "....KKK....",
            "...KKKKK...",
            "..KKKKKKK..",
            ".KKKKKKKKK.",
            "KKKKKKKKKKK",
            // clang-format on
        },
        "K", {kBlack});
}

vcl::TBitmap Down()
{
    // Keep this the mirror image of Up, row for row, or the pair of buttons will look uneven.
    return vcl::MakeBitmap(
        {
            // clang-format off
            "KKKKKKKKKKK",
            ".KKKKKKKKK.",
            "..KKKKKKK..",
            "...KKKKK...",
            "....KKK....",
            ".....K.....",
            "...........",
            // clang-format on
        },
        "K", {kBlack});
}

vcl::TBitmap Bin()
{
    // Nine equal rows make the body, where white and grey stripes alternate between black edges.
    // Rows can be added or removed there to change the height without touching the lid or the
    // base.
    return vcl::MakeBitmap(
        {
            // clang-format off
            "....KKK....",
            "...K...K...",
            ".KKKKKKKKK.",
            "KKKKKKKKKKK",
            ".KWGWGWGWK.",
            ".KWGWGWGWK.",
            ".KWGWGWGWK.",
            ".KWGWGWGWK.",
            ".KWGWGWGWK.",
            ".KWGWGWGWK.",
            ".KWGWGWGWK.",
            ".KWGWGWGWK.",
            ".KWGWGWGWK.",
            "..KKKKKKK..",
            // clang-format on
        },
        "KGW", {kBlack, kGrey, kWhite});
}

vcl::TBitmap Question()
{
    // The blank tenth row parts the dot from the stem. The strokes are three pixels wide
    // throughout, the dot included.
    return vcl::MakeBitmap(
        {
            // clang-format off
            "....BBBBB....",
            "...BBBBBBB...",
            "..BBB...BBB..",
            "..BBB...BBB..",
            "........BBB..",
            ".......BBB...",
            "......BBB....",
            ".....BBB.....",
            ".....BBB.....",
            ".............",
            ".....BBB.....",
            ".....BBB.....",
            // clang-format on
        },
        "B", {kBlue});
}

vcl::TBitmap Page()
{
    // The black steps at the top right form the folded corner, which is why the first two grey
    // text lines are shorter than those below. Text lines stand on every second row.
    return vcl::MakeBitmap(
        {
            // clang-format off
            "KKKKKKKK....",
            "KWWWWWWKK...",
            "KWGGGGWKWK..",
            "KWWWWWWKWWK.",
            "KWGGGGWKKKKK",
            "KWWWWWWWWWWK",
            "KWGGGGGGGGWK",
            "KWWWWWWWWWWK",
            "KWGGGGGGGGWK",
            "KWWWWWWWWWWK",
            "KWGGGGGWWWWK",
            "KWWWWWWWWWWK",
            "KWWWWWWWWWWK",
            "KKKKKKKKKKKK",
            // clang-format on
        },
        "KGW", {kBlack, kGrey, kWhite});
}

vcl::TBitmap SpinUp()
{
    // Blank rows at the top and bottom and a blank column at each side keep the seven-pixel
    // triangle off the button's edge.
    return vcl::MakeBitmap(
        {
            // clang-format off
            ".........",
            "....K....",
            "...KKK...",
            "..KKKKK..",
            ".KKKKKKK.",
            ".........",
            // clang-format on
        },
        "K", {kBlack});
}

vcl::TBitmap SpinDown()
{
    // SpinUp's rows in reverse order; both keep the same size and margins so that the two arrows
    // of a spin button match.
    return vcl::MakeBitmap(
        {
            // clang-format off
            ".........",
            ".KKKKKKK.",
            "..KKKKK..",
            "...KKK...",
            "....K....",
            ".........",
            // clang-format on
        },
        "K", {kBlack});
}

vcl::TBitmap DialogIcon()
{
    // Small g is green because capital G already stands for grey, so the letters must be told
    // apart by case. Seven letters are paired with seven colours: the fifth letter, g, takes the
    // fifth colour, kGreen. Adding a colour means extending both lists at the same place.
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
            "..KWWGGGGGGGGGGGGGGGGGGGGGGWWK..",
            "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
            "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
            "..KWWGGGGGGGGGGGGGGGGGGGGGGWWK..",
            "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
            "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
            "..KWWGGGGGGGGGGGGGGWWWWWWWWWWK..",
            "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
            "..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..",
            "................................",
            // clang-format on
        },
        "KNGWgAY", {kBlack, kNavy, kGrey, kWhite, kGreen, kAqua, kYellow});
}

} // namespace glyphs
