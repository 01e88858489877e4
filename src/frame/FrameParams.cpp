/*
 * Holds the one shared frame record, fills its decimals and size limits from the unit table, and
 * writes byte values as decimal text.
 */
#include "frame/FrameParams.h"

#include <charconv>
#include <iterator>

constinit TFrameParams FrameParams{};

const TUnitScaleRow UnitScale[4] = {
    {2, 0.01, 22},
    {2, 0.02, 55.87},
    {1, 0.7, 1584},
    {2, 0.06, 132},
};

void ChooseUnit(std::uint8_t unitCode)
{
    if (unitCode >= std::size(UnitScale)) {
        return;
    }
    const TUnitScaleRow& row = UnitScale[unitCode];
    // Texts and edit values already in the record are not converted to the new unit.
    FrameParams.Decimals = row.Decimals;
    FrameParams.MinSize = row.MinSize;
    FrameParams.MaxSize = row.MaxSize;
}

namespace {

TShortString FormatInteger(int value)
{
    // Byte values need four characters at most, as in "-128"; to_chars adds no zero, so result.ptr
    // gives the length.
    char buffer[8];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return TShortString(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

} // namespace

TShortString FormatSigned(std::int8_t value) { return FormatInteger(value); }

TShortString FormatUnsigned(std::uint8_t value) { return FormatInteger(value); }
