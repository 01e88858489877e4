#include "frame/FrameParams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "TextPrinting.h"
#include "frame/Measure.h"

namespace {

// Taken during static initialisation, before any test can have changed it.
const TFrameParams LoadState = FrameParams;

// Restores the shared record so that tests do not depend on their order.
class FrameParamsTest : public testing::Test {
protected:
    void SetUp() override { Saved = FrameParams; }
    void TearDown() override { FrameParams = Saved; }

    // Holds the record as it stood before the test. TearDown also runs after a failed assertion,
    // so a failure does not leak its state into later tests.
    TFrameParams Saved;
};

void ExpectZeroAndEmpty(const TFrameParams& p)
{
    EXPECT_EQ(p.Wrap, 0);
    EXPECT_EQ(p.WidthRule, 0);
    EXPECT_TRUE(p.WidthText.Empty());
    EXPECT_EQ(p.HeightRule, 0);
    EXPECT_TRUE(p.HeightText.Empty());
    EXPECT_TRUE(p.HorzPosText.Empty());
    EXPECT_EQ(p.HorzRel, 0);
    EXPECT_TRUE(p.HorzGapText.Empty());
    EXPECT_TRUE(p.VertPosText.Empty());
    EXPECT_EQ(p.VertRel, 0);
    EXPECT_TRUE(p.VertGapText.Empty());
    EXPECT_EQ(p.MoveWithText, 0);
    EXPECT_EQ(p.LockAnchor, 0);
    EXPECT_EQ(p.MinSize, 0);
    EXPECT_EQ(p.MaxSize, 0);
    EXPECT_EQ(p.Decimals, 0);
}

TEST(FrameParamsRecord, IsZeroAndEmptyAtLoad)
{
    ExpectZeroAndEmpty(LoadState);
    ExpectZeroAndEmpty(TFrameParams{});
}

// The host reads a byte of 255 back as "-1" from the signed fields and as
// "255" from the unsigned ones.
TEST(FrameParamsRecord, EightBitFieldsKeepTheirSignedness)
{
    static_assert(std::is_same_v<decltype(TFrameParams::Wrap), std::int8_t>);
    static_assert(std::is_same_v<decltype(TFrameParams::WidthRule), std::int8_t>);
    static_assert(std::is_same_v<decltype(TFrameParams::MoveWithText), std::int8_t>);
    static_assert(std::is_same_v<decltype(TFrameParams::LockAnchor), std::int8_t>);
    static_assert(std::is_same_v<decltype(TFrameParams::HeightRule), std::uint8_t>);
    static_assert(std::is_same_v<decltype(TFrameParams::HorzRel), std::uint8_t>);
    static_assert(std::is_same_v<decltype(TFrameParams::VertRel), std::uint8_t>);
    static_assert(std::is_same_v<decltype(TFrameParams::Decimals), std::uint8_t>);

    TFrameParams p;
    p.Wrap = static_cast<std::int8_t>(0xFF);
    p.HorzRel = static_cast<std::uint8_t>(0xFF);
    EXPECT_EQ(FormatSigned(p.Wrap), "-1");
    EXPECT_EQ(FormatUnsigned(p.HorzRel), "255");
}

TEST(FrameParamsRecord, DecimalTextsOfEightBitValues)
{
    EXPECT_EQ(FormatSigned(0), "0");
    EXPECT_EQ(FormatSigned(1), "1");
    EXPECT_EQ(FormatSigned(-1), "-1");
    EXPECT_EQ(FormatSigned(127), "127");
    EXPECT_EQ(FormatSigned(-128), "-128");
    EXPECT_EQ(FormatUnsigned(0), "0");
    EXPECT_EQ(FormatUnsigned(2), "2");
    EXPECT_EQ(FormatUnsigned(255), "255");
}

// In each row the default size is a hundred times MinSize, written with Decimals decimals and
// padded to five characters: 0.7 with one decimal gives " 70.0".
struct TUnitCase {
    std::uint8_t Code;
    std::uint8_t Decimals;
    double MinSize;
    double MaxSize;
    const char* DefaultSize;
    const char* CleanedDefaultSize;
};

class UnitCases : public FrameParamsTest, public testing::WithParamInterface<TUnitCase> {};

TEST_P(UnitCases, ChoosingAUnitSetsItsRowAndDefaultSize)
{
    const TUnitCase& c = GetParam();
    FrameParams = TFrameParams{};
    ChooseUnit(c.Code);
    EXPECT_EQ(FrameParams.Decimals, c.Decimals);
    EXPECT_EQ(FrameParams.MinSize, c.MinSize);
    EXPECT_EQ(FrameParams.MaxSize, c.MaxSize);
    EXPECT_EQ(DefaultSizeText(), c.DefaultSize);
    EXPECT_EQ(CleanMeasure(DefaultSizeText().Data()), c.CleanedDefaultSize);
}

INSTANTIATE_TEST_SUITE_P(Table, UnitCases,
                         testing::Values(TUnitCase{0, 2, 0.01, 22, " 1.00", "1.00"},
                                         TUnitCase{1, 2, 0.02, 55.87, " 2.00", "2.00"},
                                         TUnitCase{2, 1, 0.7, 1584, " 70.0", "70.00"},
                                         TUnitCase{3, 2, 0.06, 132, " 6.00", "6.00"}));

TEST_F(FrameParamsTest, DefaultSizeBeforeAnyUnit)
{
    FrameParams = TFrameParams{};
    // With MinSize and Decimals both 0 the text is a bare "0", still padded to five characters.
    EXPECT_EQ(DefaultSizeText(), "    0");
    EXPECT_EQ(CleanMeasure(DefaultSizeText().Data()), "0.00");
}

TEST_F(FrameParamsTest, OtherUnitCodesChangeNothing)
{
    // 4 is the first code past the table; 128 and 255 would turn negative if the code were read as
    // signed.
    for (const std::uint8_t code : {4, 7, 128, 255}) {
        FrameParams = TFrameParams{};
        ChooseUnit(code);
        // Streamed as an int, because a uint8_t would print as a character.
        EXPECT_EQ(FrameParams, TFrameParams{}) << "code " << int{code};
        EXPECT_EQ(DefaultSizeText(), "    0");

        // From a zeroed record a wrongful reset would go unseen, so the code is tried again with
        // unit 2 in place.
        ChooseUnit(2);
        const TFrameParams before = FrameParams;
        ChooseUnit(code);
        EXPECT_EQ(FrameParams, before) << "code " << int{code};
    }
}

} // namespace
