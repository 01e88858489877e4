// The number editor's state on its own: what an edit goes back to when it
// is taken over, cancelled or given a new text from outside.
#include "dialog/NumberEditor.h"

#include <gtest/gtest.h>

#include "frame/FrameParams.h"

namespace {

// Taken during static initialisation, before any test can have changed it.
const TNumberEditor LoadState = NumberEditor;

class NumberEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedParams_ = FrameParams;
        savedEditor_ = NumberEditor;
        FrameParams = TFrameParams{};
        NumberEditor = TNumberEditor{};
        ChooseUnit(0);
        FrameParams.WidthText = "3.81";
        FrameParams.HorzGapText = "0.25";
    }
    void TearDown() override
    {
        FrameParams = savedParams_;
        NumberEditor = savedEditor_;
    }

    // Opens the width editor as its button does.
    void OpenWidth()
    {
        NumberEditor.Begin(TEditTarget::etWidth, &TFrameParams::WidthText);
        NumberEditor.SetBounds(FrameParams.MinSize, FrameParams.MaxSize);
        NumberEditor.Open(3.81);
    }
    void Type(const char* keys)
    {
        for (; *keys; ++keys)
            NumberEditor.KeyPress(*keys);
    }

private:
    TFrameParams savedParams_;
    TNumberEditor savedEditor_;
};

TEST(NumberEditorState, IsClosedAtLoad)
{
    EXPECT_EQ(LoadState.Target(), TEditTarget::etNone);
    EXPECT_EQ(LoadState.TargetText(), nullptr);
    EXPECT_EQ(LoadState.Low(), 0);
    EXPECT_EQ(LoadState.High(), 0);
    EXPECT_EQ(LoadState.Value(), 0);
    EXPECT_EQ(LoadState.Shown(), "");
}

TEST_F(NumberEditorTest, AnEditTakenOverOrCancelledGoesBackToItsStartText)
{
    OpenWidth();
    NumberEditor.Step(0.01);
    EXPECT_EQ(FrameParams.WidthText, "3.82");
    NumberEditor.Begin(TEditTarget::etHorzGap, &TFrameParams::HorzGapText);
    EXPECT_EQ(FrameParams.WidthText, "3.81");
    NumberEditor.SetBounds(0, FrameParams.MaxSize);
    NumberEditor.Open(0.25);
    NumberEditor.Step(-1);
    EXPECT_EQ(FrameParams.HorzGapText, "0.00");
    NumberEditor.Cancel();
    EXPECT_EQ(FrameParams.HorzGapText, "0.25");
    EXPECT_EQ(NumberEditor.Target(), TEditTarget::etNone);
    // Closed, nothing is written any more.
    NumberEditor.Apply();
    NumberEditor.Step(1);
    EXPECT_EQ(FrameParams.WidthText, "3.81");
    EXPECT_EQ(FrameParams.HorzGapText, "0.25");
}

// A text stored from outside the editor is what a cancel goes back to, and
// typing that began before it ends: the next key starts a new number.
TEST_F(NumberEditorTest, AStoredTextBecomesTheStartAndEndsTyping)
{
    OpenWidth();
    Type("5");
    EXPECT_EQ(NumberEditor.Shown(), "5");
    EXPECT_FALSE(NumberEditor.TargetTextStored(TEditTarget::etHorzGap));
    EXPECT_EQ(NumberEditor.Shown(), "5") << "another target's text changes nothing";
    FrameParams.WidthText = "2.00";
    EXPECT_TRUE(NumberEditor.TargetTextStored(TEditTarget::etWidth));
    EXPECT_EQ(NumberEditor.Shown(), "5.00");
    Type("7");
    EXPECT_EQ(NumberEditor.Shown(), "7");
    NumberEditor.Cancel();
    EXPECT_EQ(FrameParams.WidthText, "2.00");
}

} // namespace
