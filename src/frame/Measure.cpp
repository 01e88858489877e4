#include "frame/Measure.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

// The 18 digits come from exact integer arithmetic rather than std::to_chars,
// whose floating-point formatter brings some 180 KB of tables into the DLL.

// 32-bit limbs, lowest first; 40 hold a mantissa times the largest power of
// ten that the smallest magnitudes need (below 2^1138).
struct TWideInteger {
    static constexpr int MaxLimbs = 40;
    std::uint32_t Limb[MaxLimbs];
    int Size = 0;
};

constexpr std::uint32_t PowerOfTen32[10] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};

void MultiplySmall(TWideInteger& n, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (int i = 0; i < n.Size; ++i) {
        const std::uint64_t product = std::uint64_t{n.Limb[i]} * factor + carry;
        n.Limb[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        n.Limb[n.Size++] = static_cast<std::uint32_t>(carry);
    }
}

std::uint32_t DivideSmall(TWideInteger& n, std::uint32_t divisor)
{
    std::uint64_t rest = 0;
    for (int i = n.Size; i-- > 0;) {
        const std::uint64_t part = (rest << 32) | n.Limb[i];
        n.Limb[i] = static_cast<std::uint32_t>(part / divisor);
        rest = part % divisor;
    }
    while (n.Size > 0 && n.Limb[n.Size - 1] == 0) {
        --n.Size;
    }
    return static_cast<std::uint32_t>(rest);
}

// Where what a quotient dropped lies against half a unit of its last place.
enum class TRest { Zero, BelowHalf, Half, AboveHalf };

TRest RestOfDigit(std::uint32_t digit, bool moreBelow)
{
    if (digit > 5 || (digit == 5 && moreBelow)) {
        return TRest::AboveHalf;
    }
    if (digit == 5) {
        return TRest::Half;
    }
    return digit == 0 && !moreBelow ? TRest::Zero : TRest::BelowHalf;
}

// floor(log10(2^e)) for the binary exponents of doubles.
constexpr int FloorLog10OfPowerOfTwo(int e)
{
    return (e * 78913) >> 18;
}

// floor(n / 2^shift), for n below 2^(shift + 64).
std::uint64_t ShiftOut(const TWideInteger& n, int shift, TRest& rest)
{
    const auto limb = [&n](int i) { return i < n.Size ? std::uint64_t{n.Limb[i]} : 0; };
    const int word = shift / 32;
    const int bit = shift % 32;
    std::uint64_t quotient = (limb(word) | limb(word + 1) << 32) >> bit;
    if (bit != 0) {
        quotient |= limb(word + 2) << (64 - bit);
    }
    const int halfBit = shift - 1;
    const bool half = (limb(halfBit / 32) >> (halfBit % 32) & 1) != 0;
    bool below = (limb(halfBit / 32) & ((std::uint64_t{1} << (halfBit % 32)) - 1)) != 0;
    for (int i = 0; i < halfBit / 32 && !below; ++i) {
        below = n.Limb[i] != 0;
    }
    rest = half ? (below ? TRest::AboveHalf : TRest::Half) : (below ? TRest::BelowHalf : TRest::Zero);
    return quotient;
}

TDigits SignificantDigitsOf(double magnitude)
{
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int binaryExponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        binaryExponent = biased - 1075;
    }
    TDigits digits{};
    if (mantissa == 0) {
        std::memset(digits.Digit, '0', sizeof digits.Digit);
        return digits;
    }

    // The estimate of the decimal exponent is exact or one short.
    const int topBit = 63 - std::countl_zero(mantissa) + binaryExponent;
    int exponent = FloorLog10OfPowerOfTwo(topBit);
    const int scale = SignificantDigits - 1 - exponent;

    // floor(magnitude * 10^scale) is below 10^19, so it fits 64 bits.
    std::uint64_t digitsValue = 0;
    TRest rest = TRest::Zero;
    TWideInteger n;
    if (binaryExponent < 0) {
        // Below 2^53, so the scale is positive.
        n.Limb[0] = static_cast<std::uint32_t>(mantissa);
        n.Limb[1] = static_cast<std::uint32_t>(mantissa >> 32);
        n.Size = n.Limb[1] != 0 ? 2 : 1;
        int left = scale;
        for (; left >= 9; left -= 9) {
            MultiplySmall(n, PowerOfTen32[9]);
        }
        if (left > 0) {
            MultiplySmall(n, PowerOfTen32[left]);
        }
        digitsValue = ShiftOut(n, -binaryExponent, rest);
    } else if (scale >= 0) {
        // An integer of at most 60 bits, times at most 100.
        digitsValue = (mantissa << binaryExponent) * PowerOfTen32[scale];
    } else {
        const int word = binaryExponent / 32;
        const int bit = binaryExponent % 32;
        std::memset(n.Limb, 0, sizeof n.Limb);
        n.Limb[word] = static_cast<std::uint32_t>(mantissa << bit);
        n.Limb[word + 1] = static_cast<std::uint32_t>(mantissa << bit >> 32);
        n.Limb[word + 2] = bit != 0 ? static_cast<std::uint32_t>(mantissa >> (64 - bit)) : 0;
        n.Size = word + 3;
        while (n.Limb[n.Size - 1] == 0) {
            --n.Size;
        }
        // All but the last digit dropped first, so that the last decides.
        bool moreBelow = false;
        int left = -scale - 1;
        for (; left >= 9; left -= 9) {
            moreBelow |= DivideSmall(n, PowerOfTen32[9]) != 0;
        }
        if (left > 0) {
            moreBelow |= DivideSmall(n, PowerOfTen32[left]) != 0;
        }
        const std::uint32_t digit = DivideSmall(n, 10);
        rest = RestOfDigit(digit, moreBelow);
        digitsValue = n.Limb[0] | (n.Size > 1 ? std::uint64_t{n.Limb[1]} << 32 : 0);
    }

    constexpr std::uint64_t Low = 100000000000000000u;  // 10^17
    constexpr std::uint64_t High = 10 * Low;
    if (digitsValue >= High) {
        const auto digit = static_cast<std::uint32_t>(digitsValue % 10);
        rest = RestOfDigit(digit, rest != TRest::Zero);
        digitsValue /= 10;
        ++exponent;
    }
    // To the nearest, ties to even.
    if (rest == TRest::AboveHalf || (rest == TRest::Half && (digitsValue & 1) != 0)) {
        if (++digitsValue == High) {
            digitsValue = Low;
            ++exponent;
        }
    }

    std::uint32_t parts[2] = {static_cast<std::uint32_t>(digitsValue / PowerOfTen32[9]),
                              static_cast<std::uint32_t>(digitsValue % PowerOfTen32[9])};
    for (int part = 0; part < 2; ++part) {
        for (int i = 9; i-- > 0;) {
            digits.Digit[part * 9 + i] = static_cast<char>('0' + parts[part] % 10);
            parts[part] /= 10;
        }
    }
    digits.Exponent = exponent;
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
