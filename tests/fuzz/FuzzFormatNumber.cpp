// FormatNumber over any double, width, number of decimals and maximum length:
// no crash, never more than 255 characters, and inside the domain the library uses
// (decimals 0 to 18, maximum length 0 to 255) exactly what the reference of
// tests/frame/FormatNumberReference.h writes.
#include <cmath>
#include <cstdio>
#include <string>

#include "FormatNumberReference.h"
#include "FuzzInput.h"
#include "frame/Measure.h"

namespace {

constexpr const char* kTarget = "fuzz_format_number";

std::string Describe(double value, int width, int decimals, int maxLength)
{
    char text[160];
    std::snprintf(text, sizeof text, "%a width %d decimals %d max %d", value, width, decimals, maxLength);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::TInput in(data, size);
    const double value = in.Double();
    // Mostly widths and lengths of the domain; now and then any int at all.
    const bool wild = (in.Byte() & 7) == 0;
    const int width = wild ? in.Integral<int>() : in.InRange(-8, 300);
    const int decimals = wild ? in.Integral<int>() : in.InRange(0, 18);
    const int maxLength = wild ? in.Integral<int>() : in.InRange(0, 255);

    const TShortString text = FormatNumber(value, width, decimals, maxLength);
    const std::string what = Describe(value, width, decimals, maxLength);
    FUZZ_CHECK(kTarget, text.Length() <= 255, what);
    if (maxLength >= 0 && maxLength <= 255)
        FUZZ_CHECK(kTarget, text.Length() <= static_cast<std::size_t>(maxLength), what);
    if (!std::isfinite(value) || decimals < 0 || decimals > 18 || maxLength < 0 || maxLength > 255)
        return 0;

    // A width past the longest text only adds blanks that the cut drops.
    const int referenceWidth = width > 600 ? 600 : width;
    const std::string expected = format_reference::ReferenceFormat(
        value, format_reference::RoundTo18Digits(std::fabs(value)), referenceWidth, decimals, maxLength);
    FUZZ_CHECK(kTarget, text.View() == expected,
               what + ": \"" + text.Str() + "\" but the reference writes \"" + expected + "\"");
    return 0;
}
