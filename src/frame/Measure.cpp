#include "frame/Measure.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <system_error>

#include "frame/FrameParams.h"

namespace {

constexpr std::size_t MaxTextLength = TShortString::Capacity;

// Digits kept of a magnitude before it is rounded to the decimals asked for.
constexpr int SignificantDigits = 18;

constexpr int MaxDecimals = 18;

// From this decimal exponent of the 18-digit magnitude on, numbers are
// written in scientific form.
constexpr int ScientificExponent = 36;

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view SkipBlanks(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') {
        ++start;
    }
    return text.substr(start);
}

// The magnitude as 18 significant digits and the decimal exponent of the
// first, so that it reads D[0].D[1]...D[17] times ten to the Exponent.
struct TDigits {
    char Digit[SignificantDigits];
    int Exponent;
};

TDigits SignificantDigitsOf(double magnitude)
{
    // Scientific form with 17 digits after the point is correctly rounded to
    // the nearest, ties to even, and its layout is fixed: "d.<17>e<sign><exp>".
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, SignificantDigits - 1);
    TDigits digits{};
    digits.Digit[0] = buffer[0];
    for (int i = 1; i < SignificantDigits; ++i) {
        digits.Digit[i] = buffer[i + 1];
    }
    const char* exponent = buffer + SignificantDigits + 2;
    const bool negativeExponent = *exponent == '-';
    int value = 0;
    std::from_chars(exponent + 1, result.ptr, value);
    digits.Exponent = negativeExponent ? -value : value;
    return digits;
}

// Writes sign, first digit, point, 17 digits, "E", sign and four exponent
// digits; returns the length.
std::size_t WriteScientific(char* out, bool negative, const TDigits& digits)
{
    std::size_t n = 0;
    out[n++] = negative ? '-' : ' ';
    out[n++] = digits.Digit[0];
    out[n++] = '.';
    for (int i = 1; i < SignificantDigits; ++i) {
        out[n++] = digits.Digit[i];
    }
    out[n++] = 'E';
    out[n++] = digits.Exponent < 0 ? '-' : '+';
    int exponent = digits.Exponent < 0 ? -digits.Exponent : digits.Exponent;
    for (std::size_t place = 4; place-- > 0;) {
        out[n + place] = static_cast<char>('0' + exponent % 10);
        exponent /= 10;
    }
    return n + 4;
}

// Rounds the 18 digits to the decimals, halves away from zero, and writes
// the fixed-point text; returns the length.
std::size_t WriteFixed(char* out, bool negative, const TDigits& digits, int decimals)
{
    // Places run from the highest integer place down to the last decimal;
    // one spare place in front takes a carry out of the top.
    const int high = digits.Exponent > 0 ? digits.Exponent : 0;
    const int low = -decimals;
    const auto digitAt = [&digits](int place) {
        const int index = digits.Exponent - place;
        return index >= 0 && index < SignificantDigits ? digits.Digit[index] - '0' : 0;
    };

    char places[1 + ScientificExponent + MaxDecimals];
    int count = 0;
    places[count++] = 0;
    for (int place = high; place >= low; --place) {
        places[count++] = static_cast<char>(digitAt(place));
    }
    if (digitAt(low - 1) >= 5) {
        int i = count - 1;
        while (places[i] == 9) {
            places[i--] = 0;
        }
        ++places[i];
    }

    std::size_t n = 0;
    if (negative) {
        out[n++] = '-';
    }
    const int integerEnd = count - decimals;
    const int first = places[0] != 0 ? 0 : 1;
    for (int i = first; i < integerEnd; ++i) {
        out[n++] = static_cast<char>('0' + places[i]);
    }
    if (decimals > 0) {
        out[n++] = '.';
        for (int i = integerEnd; i < count; ++i) {
            out[n++] = static_cast<char>('0' + places[i]);
        }
    }
    return n;
}

std::size_t WriteNonFinite(char* out, double value)
{
    const char* word = std::isnan(value) ? " NAN" : value < 0 ? "-INF" : " INF";
    std::size_t n = 0;
    while (word[n] != '\0') {
        out[n] = word[n];
        ++n;
    }
    return n;
}

} // namespace

double ParseNumber(std::string_view text)
{
    text = SkipBlanks(text);
    const std::size_t size = text.size();
    std::size_t i = 0;

    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    const std::size_t mantissa = i;
    std::size_t mantissaDigits = 0;
    while (i < size && IsDigit(text[i])) {
        ++i;
        ++mantissaDigits;
    }
    bool point = false;
    if (i < size && text[i] == '.') {
        point = true;
        ++i;
        while (i < size && IsDigit(text[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0 && !point) {
        return 0.0;
    }

    if (i < size && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < size && IsDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return 0.0;
        }
    }
    if (i != size) {
        return 0.0;
    }

    // A lone point is a valid zero, but no conversion routine takes it.
    if (mantissaDigits == 0) {
        return negative ? -0.0 : 0.0;
    }

    // The grammar is settled; the conversion only has to round correctly.
    // It is out of range both on overflow, which is no number, and on
    // underflow to zero; either way the text reads as 0.
    double value = 0.0;
    const char* end = text.data() + size;
    const auto result = std::from_chars(text.data() + mantissa, end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end) {
        return 0.0;
    }
    return negative ? -value : value;
}

TShortString FormatNumber(double value, int width, int decimals, int maxLength)
{
    decimals = decimals < 0 ? 0 : decimals > MaxDecimals ? MaxDecimals : decimals;
    const std::size_t limit = maxLength <= 0 ? 0
        : static_cast<std::size_t>(maxLength) > MaxTextLength ? MaxTextLength
        : static_cast<std::size_t>(maxLength);

    // Long enough for a sign, 36 integer digits, a point and the decimals.
    char body[2 + ScientificExponent + MaxDecimals];
    std::size_t length = 0;
    const bool negative = value < 0;
    if (!std::isfinite(value)) {
        length = WriteNonFinite(body, value);
    } else {
        const TDigits digits = SignificantDigitsOf(std::fabs(value));
        length = digits.Exponent >= ScientificExponent
            ? WriteScientific(body, negative, digits)
            : WriteFixed(body, negative, digits, decimals);
    }

    // The padding comes first, so a width beyond the limit leaves only blanks.
    const std::size_t padding = width > 0 && static_cast<std::size_t>(width) > length
        ? static_cast<std::size_t>(width) - length : 0;
    const std::size_t blanks = padding < limit ? padding : limit;
    const std::size_t kept = length < limit - blanks ? length : limit - blanks;

    char text[MaxTextLength];
    std::memset(text, ' ', blanks);
    std::memcpy(text + blanks, body, kept);
    return TShortString(std::string_view(text, blanks + kept));
}

TShortString TrimLeading(std::string_view text)
{
    return TShortString(SkipBlanks(text));
}

TShortString LeftChars(std::string_view text, int n)
{
    if (n <= 0) {
        return TShortString();
    }
    return TShortString(text.substr(0, static_cast<std::size_t>(n)));
}

TMeasureText FormatMeasure(double value)
{
    const TShortString text = FormatNumber(value, 6, 2, static_cast<int>(MaxTextLength));
    return TMeasureText(SkipBlanks(text.View()));
}

TMeasureText CleanMeasure(const char* hostText)
{
    if (hostText == nullptr) {
        return TMeasureText();
    }
    // The host's text may lack its zero within reach, so the scan stops after
    // the 255 bytes that count.
    std::size_t length = 0;
    while (length < MaxTextLength && hostText[length] != '\0') {
        ++length;
    }

    std::string_view rest = SkipBlanks(std::string_view(hostText, length));
    if (const std::size_t quote = rest.find('"'); quote != std::string_view::npos) {
        rest = rest.substr(0, quote);
    }
    if (const std::size_t blank = rest.find(' '); blank != std::string_view::npos) {
        rest = rest.substr(0, blank);
    }

    const double number = ParseNumber(rest);
    if (number > 0 || (!rest.empty() && rest.front() == '0')) {
        return FormatMeasure(number);
    }
    return TMeasureText(rest);
}

TShortString DefaultSizeText()
{
    return FormatNumber(FrameParams.MinSize * 100, 5, FrameParams.Decimals, static_cast<int>(MaxTextLength));
}
