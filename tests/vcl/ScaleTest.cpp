// Forms designed at 96 pixels per inch on screens of others: lengths and
// fonts by MulDiv, glyphs at the scaled size.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "vcl/Forms.h"
#include "vcl/headless/HeadlessBackend.h"

using namespace vcl;

namespace {

using TBounds = std::array<int, 4>;
TBounds BoundsOf(const TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

// A panel with a button and a label of its own font, a check box that takes
// its parent's font, and a strip aligned to the bottom.
class TScaled : public TForm {
public:
    // Lengths are the designed ones, at 96. Only the client size is given, so the outer size
    // follows from the frame. The odd values 101, 93, 19 and 13 fall on halves at 144, which puts
    // the rounding to the test.
    explicit TScaled(TComponent* owner) : TForm(owner)
    {
        Name = "Scaled";
        SetFont(SansSerif(true));
        SetBounds(50, 40, 0, 0);
        SetClientSize(204, 101);
        Panel = Make<TPanel>(this, this, "Panel");
        Panel->SetBounds(6, 4, 128, 93);
        Button = Make<TBitBtn>(this, Panel, "Button");
        Button->SetBounds(20, 44, 48, 19);
        Label = Make<TLabel>(this, Panel, "Label");
        Label->SetBounds(72, 47, 30, 13);
        // A font of its own, which must be scaled separately. Check gets none, so it must follow
        // the form's font.
        Label->SetFont(SansSerif(false, clBlack, -13));
        Check = Make<TCheckBox>(this, this, "Check");
        Check->SetBounds(141, 63, 49, 17);
        Strip = Make<TTabSet>(this, this, "Strip");
        Strip->SetBounds(0, 82, 204, 19);
        Strip->SetAlign(TAlign::alBottom);
    }
    TPanel* Panel;
    TBitBtn* Button;
    TLabel* Label;
    TCheckBox* Check;
    TTabSet* Strip;
};

class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
    void TearDown() override { DestroyApplication(); }

    // The screen's resolution is set first because CreateForm scales the form while creating it; a
    // change made afterwards would come too late.
    TScaled* Create(int ppi)
    {
        Robot().SetScreenPixelsPerInch(ppi);
        TScaled* form = nullptr;
        Application().CreateForm(form);
        return form;
    }
};

TEST(MulDiv, RoundsToTheNearestWithHalvesAwayFromZero)
{
    struct TCase {
        int Number, Numerator, Denominator, Result;
    };
    // 3 * 144 / 96 = 4.5 gives 5, and -11 gives -16.5 and so -17. The case with 1 << 20 has a
    // product of 2^32, too large for 32 bits, yet must yield 2^28. A negative denominator rounds
    // the same way, and a zero one returns -1.
    const TCase cases[] = {
        {3, 144, 96, 5},
        {13, 144, 96, 20},
        {-11, 144, 96, -17},
        {-13, 144, 96, -20},
        {5, 96, 144, 3},
        {7, 96, 144, 5},
        {-7, 96, 144, -5},
        {212, 192, 96, 424},
        {148, 120, 96, 185},
        {0, 144, 96, 0},
        {1 << 20, 1 << 12, 1 << 4, 1 << 28},
        {7, 3, -2, -11},
        {7, 3, 0, -1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MulDiv(c.Number, c.Numerator, c.Denominator), c.Result)
            << c.Number << " * " << c.Numerator << " / " << c.Denominator;
}

TEST(ScaledPixels, WholeMultiplesRepeatEachPixelAndOtherRatiosAverage)
{
    // Two images side by side; the second is asked for.
    const TBitmap glyph = MakeBitmap({"..XW", ".XW."}, "XW", {0x000000, 0xFFFFFF});
    // Takes two columns from column 2, "XW" over "W.", at 192/96. Each source pixel becomes a 2 by
    // 2 block, and "." becomes 0, fully transparent.
    const TPixels twice = ScaledPixels(glyph, 2, 2, 192, 96);
    ASSERT_EQ(twice.Width, 4);
    ASSERT_EQ(twice.Height, 4);
    const std::uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
    const std::uint32_t expected[4][4] = {
        {black, black, white, white}, {black, black, white, white}, {white, white, 0, 0}, {white, white, 0, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(twice.At(x, y), expected[y][x]) << x << "," << y;

    // 2 x 2 to 3 x 3: the corners keep their source pixel, the middle row
    // and column mix their two, the centre all four.
    const TPixels half = ScaledPixels(glyph, 2, 2, 144, 96);
    ASSERT_EQ(half.Width, 3);
    ASSERT_EQ(half.Height, 3);
    EXPECT_EQ(half.At(0, 0), black);
    EXPECT_EQ(half.At(2, 0), white);
    EXPECT_EQ(half.At(2, 2), 0u) << "transparent stays transparent";
    EXPECT_EQ(half.At(1, 0) >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>(half.At(1, 0) & 0xFF), 128, 1) << "black and white, half each";
    const std::uint32_t centre = half.At(1, 1);
    // Alpha averages all four pixels: 3 * 255 / 4 is about 191. The colour averages only those
    // that show: (0 + 255 + 255) / 3 = 170. Counting the transparent one would darken the edge.
    EXPECT_NEAR(static_cast<int>(centre >> 24), 191, 1) << "three of four source pixels show";
    EXPECT_NEAR(static_cast<int>(centre & 0xFF), 170, 1) << "two white of three that show";

    // At equal resolutions the size is kept: 4 columns by 2 rows make 8 pixels. An empty bitmap
    // gives an empty result, not an error.
    EXPECT_EQ(ScaledPixels(glyph, 0, 4, 96, 96).Argb.size(), 8u);
    EXPECT_TRUE(ScaledPixels(TBitmap{}, 0, 0, 144, 96).Argb.empty());
}

TEST_F(ScaleTest, At96NothingChanges)
{
    TScaled* form = Create(96);
    form->HandleNeeded();
    EXPECT_EQ(form->ScaledPixelsPerInch(), 96);
    // The client area of 204 by 101 plus a frame of 8 by 28 gives the outer 212 by 129.
    EXPECT_EQ(BoundsOf(*form), (TBounds{50, 40, 212, 129}));
    EXPECT_EQ(BoundsOf(*form->Button), (TBounds{20, 44, 48, 19}));
    EXPECT_EQ(BoundsOf(*form->Strip), (TBounds{0, 82, 204, 19}));
    EXPECT_EQ(form->Label->Font().Height, -13);
    EXPECT_EQ(form->Scaled(148), 148);
}

TEST_F(ScaleTest, CreationScalesBoundsClientSizeAndOwnFontsButNotTheFormsPlace)
{
    TScaled* form = Create(144);
    EXPECT_EQ(form->ScaledPixelsPerInch(), 144);
    EXPECT_EQ(form->PixelsPerInch, 96) << "the designed value stays";
    EXPECT_EQ(form->ClientWidth(), 306);
    // 101 * 1.5 = 151.5 rounds up to 152. The client size is scaled by itself and the outer size
    // follows from it, while Left and Top keep their values.
    EXPECT_EQ(form->ClientHeight(), 152);
    EXPECT_EQ(form->Left(), 50);
    EXPECT_EQ(form->Top(), 40);
    EXPECT_EQ(BoundsOf(*form->Panel), (TBounds{9, 6, 192, 140}));
    EXPECT_EQ(BoundsOf(*form->Button), (TBounds{30, 66, 72, 29}));
    EXPECT_EQ(BoundsOf(*form->Label), (TBounds{108, 71, 45, 20}));
    EXPECT_EQ(BoundsOf(*form->Strip), (TBounds{0, 152 - 29, 306, 29})) << "aligned to the new client area";
    EXPECT_EQ(form->Font().Height, -17);
    // -13 * 1.5 = -19.5 rounds away from zero to -20.
    EXPECT_EQ(form->Label->Font().Height, -20);
    EXPECT_EQ(form->Check->Font().Height, -17) << "the parent's font, scaled once";
    EXPECT_EQ(form->Scaled(148), 222);
}

TEST_F(ScaleTest, ALaterScaleComesFromTheDesignedLengthsAndKeepsWhatCodeChanged)
{
    TScaled* direct = Create(192);
    // Copied now because the next DestroyApplication destroys the form they come from.
    const TBounds button192 = BoundsOf(*direct->Button), label192 = BoundsOf(*direct->Label);
    const int clientWidth192 = direct->ClientWidth();
    DestroyApplication();

    // 96 to 144 to 192 rounds like 96 to 192, not like 144 times 4/3.
    TScaled* form = Create(144);
    // Creates the peers before the reports are counted and the shown width is read.
    form->HandleNeeded();
    form->Check->SetLeft(150); // code's own move, at 144
    const int checkFonts = headless::PeerOf(form->Check)->Reported(TProp::Font);
    form->ChangeScale(192);
    // The button's height shows the difference: 19 doubled is 38, whereas 29, its height at 144,
    // times 4/3 would round to 39.
    EXPECT_EQ(BoundsOf(*form->Button), button192);
    EXPECT_EQ(BoundsOf(*form->Label), label192);
    EXPECT_EQ(form->ClientWidth(), clientWidth192);
    // The move replaced the designed 141 as the base for Left: 150 * 192 / 144 = 200, and 100
    // later at 96. Top was not touched, so it still comes from the designed 63.
    EXPECT_EQ(form->Check->Left(), 200) << "scaled from where code put it";
    EXPECT_EQ(form->Check->Top(), MulDiv(63, 192, 96));
    EXPECT_EQ(form->Check->Font().Height, -22);
    EXPECT_EQ(headless::PeerOf(form->Check)->Reported(TProp::Font), checkFonts + 1)
        << "a control with its parent's font is told that it changed";
    EXPECT_EQ(headless::PeerOf(form->Button)->Shown.Width, 96);

    // Going back must restore the designed lengths exactly, with no rounding left over from the
    // two scales before.
    form->ChangeScale(96);
    EXPECT_EQ(BoundsOf(*form->Button), (TBounds{20, 44, 48, 19}));
    EXPECT_EQ(BoundsOf(*form->Panel), (TBounds{6, 4, 128, 93}));
    EXPECT_EQ(form->Check->Left(), 100);
    EXPECT_EQ(form->Label->Font().Height, -13);
    EXPECT_EQ(form->ClientWidth(), 204);
    EXPECT_EQ(BoundsOf(*form), (TBounds{50, 40, 212, 129}));
}

} // namespace
