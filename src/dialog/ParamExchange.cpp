#include "dialog/ParamExchange.h"

#include "dialog/MainDlg.h"
#include "dialog/NumberEditor.h"
#include "frame/FrameParams.h"
#include "frame/Measure.h"

namespace {

// Keeps the low byte, so 256 becomes 0 and -1 becomes 255; the casts to int8_t below turn that 255
// back into -1.
std::uint8_t Low8(std::int16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Whether an open edit's bounds and grid, taken when it opened, still come
// from what the frame now says: its unit, and for a position its reference.
bool EditorBasisKept(const TFrameParams& before, const TFrameParams& now)
{
    if (before.Decimals != now.Decimals || before.MinSize != now.MinSize || before.MaxSize != now.MaxSize)
        return false;
    if (NumberEditor.Target() == TEditTarget::etHorzPos)
        return before.HorzRel == now.HorzRel;
    if (NumberEditor.Target() == TEditTarget::etVertPos)
        return before.VertRel == now.VertRel;
    return true;
}

} // namespace

void FrameParamsIn(std::int16_t unitCode, std::int16_t wrap, std::int16_t widthRule, const char* width,
                   std::int16_t heightRule, const char* height, const char* horzPos, std::int16_t horzRel,
                   const char* horzGap, const char* vertPos, std::int16_t vertRel, const char* vertGap,
                   std::int16_t moveWithText, std::int16_t lockAnchor)
{
    const TFrameParams before = FrameParams;
    ChooseUnit(Low8(unitCode));
    const TShortString defaultSize = DefaultSizeText();
    auto& p = FrameParams;
    p.Wrap = static_cast<std::int8_t>(Low8(wrap));
    p.WidthRule = static_cast<std::int8_t>(Low8(widthRule));
    p.WidthText = Low8(widthRule) == 0 ? CleanMeasure(defaultSize.Str().c_str()) : CleanMeasure(width);
    p.HeightRule = Low8(heightRule);
    p.HeightText = Low8(heightRule) == 0 ? CleanMeasure(defaultSize.Str().c_str()) : CleanMeasure(height);
    p.HorzPosText = CleanMeasure(horzPos);
    p.HorzRel = Low8(horzRel);
    p.HorzGapText = CleanMeasure(horzGap);
    p.VertPosText = CleanMeasure(vertPos);
    p.VertRel = Low8(vertRel);
    p.VertGapText = CleanMeasure(vertGap);
    p.MoveWithText = static_cast<std::int8_t>(Low8(moveWithText));
    p.LockAnchor = static_cast<std::int8_t>(Low8(lockAnchor));
    // An edit left open now goes back to the host's text, not the old frame's.
    TargetTextStored(NumberEditor.Target());
    // One left open in another unit would step and bound the new frame's
    // value on the old unit's grid: it ends, and the dialog shows the host's
    // text, which is what goes back.
    if (ZemtarDlg && NumberEditor.Target() != TEditTarget::etNone && !EditorBasisKept(before, p))
        ZemtarDlg->EndEdit();

    if (ZemtarDlg)
        ZemtarDlg->ShowFrameParams(p);
}

std::int16_t RunFrameDialog(std::int16_t keepEditor)
{
    TZemtarDlg* d = ZemtarDlg;
    if (!d)
        return 0;
    // Coming to a frame afresh ends an edit that was left open.
    if (Low8(keepEditor) == 0)
        d->EndEdit();
    return static_cast<std::int16_t>(d->ShowModal());
}

void FrameParamsOut(char* const buffers[14])
{
    const auto& p = FrameParams;
    // Read from the dialog, not from the record; without a dialog it goes out as 0.
    const bool marks = ZemtarDlg && ZemtarDlg->TextMarksShown();
    // The order is a contract: ShownParamsMismatch picks these texts by index.
    const TShortString texts[14] = {
        FormatSigned(p.Wrap),         FormatSigned(p.WidthRule),          TShortString(p.WidthText.View()),
        FormatUnsigned(p.HeightRule), TShortString(p.HeightText.View()),  TShortString(p.HorzPosText.View()),
        FormatUnsigned(p.HorzRel),    TShortString(p.HorzGapText.View()), TShortString(p.VertPosText.View()),
        FormatUnsigned(p.VertRel),    TShortString(p.VertGapText.View()), FormatSigned(p.MoveWithText),
        FormatSigned(p.LockAnchor),   FormatSigned(marks ? 1 : 0),
    };
    for (int i = 0; i < 14; ++i)
        if (buffers[i])
            texts[i].CopyTo(buffers[i], 8);
}
