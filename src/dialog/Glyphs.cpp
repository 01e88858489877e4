#include "dialog/Glyphs.h"

// One letter a colour (K black, N navy, G grey, W white, g green, A aqua, Y yellow,
// B blue) so each picture can be read in the source; "." lets the button face show.

namespace glyphs {

namespace {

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
    return vcl::MakeBitmap(
        {
            ".........",
            "..K......",
            "..KK.....",
            "..KKK....",
            "..KKKK...",
            "..KKK....",
            "..KK.....",
            "..K......",
            ".........",
        },
        "K", {kBlack});
}

// Left half enabled, right half the greyed form with its white shadow.
vcl::TBitmap Frame()
{
    return vcl::MakeBitmap(
        {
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
        },
        "KNGW", {kBlack, kNavy, kGrey, kWhite});
}

// The tick breaks out of the box; a gap in the outline keeps the two apart.
vcl::TBitmap Tick()
{
    return vcl::MakeBitmap(
        {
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
        },
        "KW", {kBlack, kWhite});
}

vcl::TBitmap Up()
{
    return vcl::MakeBitmap(
        {
            "...........",
            ".....K.....",
            "....KKK....",
            "...KKKKK...",
            "..KKKKKKK..",
            ".KKKKKKKKK.",
            "KKKKKKKKKKK",
        },
        "K", {kBlack});
}

vcl::TBitmap Down()
{
    return vcl::MakeBitmap(
        {
            "KKKKKKKKKKK",
            ".KKKKKKKKK.",
            "..KKKKKKK..",
            "...KKKKK...",
            "....KKK....",
            ".....K.....",
            "...........",
        },
        "K", {kBlack});
}

vcl::TBitmap Bin()
{
    return vcl::MakeBitmap(
        {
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
        },
        "KGW", {kBlack, kGrey, kWhite});
}

vcl::TBitmap Question()
{
    return vcl::MakeBitmap(
        {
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
        },
        "B", {kBlue});
}

vcl::TBitmap Page()
{
    return vcl::MakeBitmap(
        {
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
        },
        "KGW", {kBlack, kGrey, kWhite});
}

vcl::TBitmap SpinUp()
{
    return vcl::MakeBitmap(
        {
            ".........",
            "....K....",
            "...KKK...",
            "..KKKKK..",
            ".KKKKKKK.",
            ".........",
        },
        "K", {kBlack});
}

vcl::TBitmap SpinDown()
{
    return vcl::MakeBitmap(
        {
            ".........",
            ".KKKKKKK.",
            "..KKKKK..",
            "...KKK...",
            "....K....",
            ".........",
        },
        "K", {kBlack});
}

vcl::TBitmap DialogIcon()
{
    return vcl::MakeBitmap(
        {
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
        },
        "KNGWgAY", {kBlack, kNavy, kGrey, kWhite, kGreen, kAqua, kYellow});
}

} // namespace glyphs
