#pragma once

#include <cstdint>

#include "frame/BoundedText.h"

// Everything known about the frame being edited. The first thirteen fields
// follow the order in which the host passes the settings; the 8-bit fields
// keep the signedness under which the host reads them back.
struct TFrameParams {
    std::int8_t Wrap = 0;
    std::int8_t WidthRule = 0;
    TMeasureText WidthText;
    std::uint8_t HeightRule = 0;
    TMeasureText HeightText;
    TMeasureText HorzPosText;
    std::uint8_t HorzRel = 0;
    TMeasureText HorzGapText;
    TMeasureText VertPosText;
    std::uint8_t VertRel = 0;
    TMeasureText VertGapText;
    std::int8_t MoveWithText = 0;
    std::int8_t LockAnchor = 0;
    double MinSize = 0;
    double MaxSize = 0;
    std::uint8_t Decimals = 0;

    bool operator==(const TFrameParams&) const = default;
};

// The one record, shared by every caller of the library; constant-initialised,
// so it is zero and empty before any code runs.
extern TFrameParams FrameParams;

struct TUnitScaleRow {
    std::uint8_t Decimals;
    double MinSize;
    double MaxSize;
};

// Indexed by the host's unit code. Every MaxSize is the same 22 inches; the
// centimetre row holds 55.87 on purpose, not 55.88.
extern const TUnitScaleRow UnitScale[4];

// Codes outside the table leave the current unit in force.
void ChooseUnit(std::uint8_t unitCode);

// Decimal texts of the 8-bit fields as the host reads them back: a byte of
// 255 is "-1" from a signed field and "255" from an unsigned one.
TShortString FormatSigned(std::int8_t value);
TShortString FormatUnsigned(std::uint8_t value);
