// CleanMeasure and ParseNumber on any bytes a host could pass.
//
// CleanMeasure: no crash and no read past the 255 bytes that count (the text
// lies at the very end of its allocation, with no zero when it is that long);
// the result is at most 7 characters and is exactly what the cleaning steps
// give: the cut rest itself, or, for a rest that reads as a positive number
// or begins with "0", its value with two decimals as the exact FormatNumber
// reference writes it, which parses back to the value rounded to two
// decimals.
// ParseNumber: agrees with strtod on every text of the grammar's characters
// that both read as a number.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "FormatNumberReference.h"
#include "FuzzInput.h"
#include "frame/Measure.h"
#include "support/Escape.h"

namespace {

constexpr const char* kTarget = "fuzz_measure";
using zemtar_test::Escaped;

// The rest that CleanMeasure's trimming and cutting leave.
std::string_view RestOf(const char* text)
{
    std::size_t length = 0;
    while (length < 255 && text[length] != '\0')
        ++length;
    std::string_view rest(text, length);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (auto quote = rest.find('"'); quote != std::string_view::npos)
        rest = rest.substr(0, quote);
    if (auto blank = rest.find(' '); blank != std::string_view::npos)
        rest = rest.substr(0, blank);
    return rest;
}

void CheckCleanMeasure(const char* text)
{
    const std::string_view rest = RestOf(text);
    const TMeasureText result = CleanMeasure(text);
    FUZZ_CHECK(kTarget, result.Length() <= 7, Escaped(result.View()));
    const double value = ParseNumber(rest);
    if (value > 0 || (!rest.empty() && rest.front() == '0')) {
        const double magnitude = std::fabs(value);
        // FormatMeasure: two decimals, leading blanks dropped, seven kept.
        std::string full =
            format_reference::ReferenceFormat(value, format_reference::RoundTo18Digits(magnitude), 0, 2, 255);
        full.erase(0, full.find_first_not_of(' '));
        FUZZ_CHECK(kTarget, result.View() == std::string_view(full).substr(0, 7),
                   "rest " + Escaped(rest) + " gave " + Escaped(result.View()) + ", reference " + Escaped(full));
        // A text the cut left whole is the value to two decimals.
        if (full.size() <= 7 && value >= 0) {
            const double back = ParseNumber(result.View());
            FUZZ_CHECK(kTarget, std::fabs(back - value) <= 0.005 + 1e-9 * value,
                       Escaped(rest) + " -> " + Escaped(result.View()));
        }
    } else {
        FUZZ_CHECK(kTarget, result.View() == rest.substr(0, 7),
                   "rest " + Escaped(rest) + " gave " + Escaped(result.View()));
    }
}

void CheckParseNumber(std::string_view text)
{
    const double value = ParseNumber(text);
    FUZZ_CHECK(kTarget, std::isfinite(value), Escaped(text));
    std::string_view body = text;
    while (!body.empty() && body.front() == ' ')
        body.remove_prefix(1);
    // strtod also takes other blanks, hexadecimal, INF and NAN; only texts
    // made of the grammar's own characters are compared.
    if (body.empty() || body.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
        return;
    const std::string copy(body);
    errno = 0;
    char* end = nullptr;
    const double expected = std::strtod(copy.c_str(), &end);
    const bool whole = end == copy.c_str() + copy.size();
    if (value != 0) {
        FUZZ_CHECK(kTarget, whole && value == expected, Escaped(text) + " strtod disagrees");
    } else if (whole && errno == 0 && expected != 0) {
        ::fuzz::Fail(kTarget, Escaped(text) + " reads as 0 but strtod reads a number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckParseNumber(bytes);

    // A text of 255 bytes or more goes without a zero: nothing may read past
    // the end of the allocation. A shorter one is terminated where it ends.
    const std::size_t room = size >= 255 ? size : size + 1;
    std::unique_ptr<char[]> text(new char[room]);
    std::copy(data, data + size, text.get());
    if (room > size)
        text[size] = '\0';
    CheckCleanMeasure(text.get());
    return 0;
}
