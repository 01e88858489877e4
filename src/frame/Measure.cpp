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

// 10^-(decimals + 2) for each number of decimals.
constexpr double NegligibleBelow[MaxDecimals + 1] = {1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,
                                                     1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                                     1e-16, 1e-17, 1e-18, 1e-19, 1e-20};

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipBlanks(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') {
        ++start;
    }
    return text.substr(start);
}

// The magnitude to 18 significant digits, High followed by the nine digits
// of Low, times ten to the Exponent less 17: High has nine digits, or the
// magnitude is zero and all three are.
struct TSignificand {
    std::uint32_t High;
    std::uint32_t Low;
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

constexpr std::uint32_t PowerOfTen32[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The largest power of ten below 2^64 is 10^19.
constexpr int MaxPowerOfTen64 = 19;
constexpr auto PowerOfTen64 = [] {
    struct {
        std::uint64_t Value[MaxPowerOfTen64 + 1];
    } table{};
    table.Value[0] = 1;
    for (int i = 1; i <= MaxPowerOfTen64; ++i) {
        table.Value[i] = table.Value[i - 1] * 10;
    }
    return table;
}();

struct TProduct {
    std::uint64_t High;
    std::uint64_t Low;
};

TProduct Multiply(std::uint64_t a, std::uint64_t b)
{
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    const std::uint64_t aLow = static_cast<std::uint32_t>(a);
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = static_cast<std::uint32_t>(b);
    const std::uint64_t bHigh = b >> 32;
    const std::uint64_t low = aLow * bLow;
    const std::uint64_t cross1 = aLow * bHigh;
    const std::uint64_t cross2 = aHigh * bLow;
    const std::uint64_t middle = (low >> 32) + static_cast<std::uint32_t>(cross1) + static_cast<std::uint32_t>(cross2);
    return {aHigh * bHigh + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32),
            middle << 32 | static_cast<std::uint32_t>(low)};
#endif
}

// n / divisor and its rest, for a quotient below 2^32. 32-bit x86 would call
// a library routine for any 64-bit division; one divl does this one.
inline std::uint32_t DivideNarrow(std::uint64_t n, std::uint32_t divisor, std::uint32_t& rest)
{
#if defined(__i386__) && defined(__GNUC__)
    std::uint32_t quotient;
    asm("divl %4"
        : "=a"(quotient), "=d"(rest)
        : "a"(static_cast<std::uint32_t>(n)), "d"(static_cast<std::uint32_t>(n >> 32)), "rm"(divisor)
        : "cc");
    return quotient;
#else
    rest = static_cast<std::uint32_t>(n % divisor);
    return static_cast<std::uint32_t>(n / divisor);
#endif
}

// n / divisor and its rest, for any n.
inline std::uint64_t DivideWide(std::uint64_t n, std::uint32_t divisor, std::uint32_t& rest)
{
#if defined(__i386__) && defined(__GNUC__)
    std::uint32_t high = static_cast<std::uint32_t>(n >> 32);
    const std::uint32_t quotientHigh = high / divisor;
    high %= divisor;
    const std::uint32_t quotientLow =
        DivideNarrow(std::uint64_t{high} << 32 | static_cast<std::uint32_t>(n), divisor, rest);
    return std::uint64_t{quotientHigh} << 32 | quotientLow;
#else
    rest = static_cast<std::uint32_t>(n % divisor);
    return n / divisor;
#endif
}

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
    std::uint32_t rest = 0;
    for (int i = n.Size; i-- > 0;) {
        n.Limb[i] = DivideNarrow(std::uint64_t{rest} << 32 | n.Limb[i], divisor, rest);
    }
    while (n.Size > 0 && n.Limb[n.Size - 1] == 0) {
        --n.Size;
    }
    return rest;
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
constexpr int FloorLog10OfPowerOfTwo(int e) { return (e * 78913) >> 18; }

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

TSignificand SignificandOf(double magnitude)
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
    if (mantissa == 0) {
        return {0, 0, 0};
    }

    // The estimate of the decimal exponent is exact or one short.
    const int topBit = 63 - std::countl_zero(mantissa) + binaryExponent;
    int exponent = FloorLog10OfPowerOfTwo(topBit);
    const int scale = SignificantDigits - 1 - exponent;

    // floor(magnitude * 10^scale) is below 10^19, so it fits 64 bits.
    std::uint64_t digitsValue = 0;
    TRest rest = TRest::Zero;
    TWideInteger n;
    if (binaryExponent < 0 && scale <= MaxPowerOfTen64) {
        // From 2^-6 up to 2^52, most of what a text holds: the product has
        // at most 117 bits, of which the last 1 to 58 go.
        const TProduct product = Multiply(mantissa, PowerOfTen64.Value[scale]);
        const int shift = -binaryExponent;
        digitsValue = product.High << (64 - shift) | product.Low >> shift;
        const std::uint64_t dropped = product.Low << (64 - shift);
        const bool half = (dropped >> 63) != 0;
        const bool below = (dropped << 1) != 0;
        rest = half ? (below ? TRest::AboveHalf : TRest::Half) : (below ? TRest::BelowHalf : TRest::Zero);
    } else if (binaryExponent < 0) {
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

    constexpr std::uint64_t Low = 100000000000000000u; // 10^17
    constexpr std::uint64_t High = 10 * Low;
    if (digitsValue >= High) {
        std::uint32_t digit;
        digitsValue = DivideWide(digitsValue, 10, digit);
        rest = RestOfDigit(digit, rest != TRest::Zero);
        ++exponent;
    }
    // To the nearest, ties to even.
    if (rest == TRest::AboveHalf || (rest == TRest::Half && (digitsValue & 1) != 0)) {
        if (++digitsValue == High) {
            digitsValue = Low;
            ++exponent;
        }
    }

    TSignificand significand;
    significand.High = DivideNarrow(digitsValue, PowerOfTen32[9], significand.Low);
    significand.Exponent = exponent;
    return significand;
}

// "00" to "99", so that digits are written two to a division.
constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                              "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                              "8081828384858687888990919293949596979899";

// Writes the digits of the value, without leading zeros, to end before the
// given place; returns where they start.
char* WriteDigitsBefore(char* end, std::uint32_t value)
{
    while (value >= 100) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * pair, 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * value, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// The same with leading zeros up to the count of digits, which the value
// must not exceed.
char* WriteDigitsBefore(char* end, std::uint32_t value, int count)
{
    for (; count >= 2; count -= 2) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * pair, 2);
    }
    if (count > 0) {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// The texts below are written backwards from their end, so that the padding
// can go in front without another copy; each returns where its text starts.

// Sign, first digit, point, 17 digits, "E", sign and four exponent digits.
char* WriteScientificBefore(char* end, bool negative, const TSignificand& significand)
{
    const int exponent = significand.Exponent < 0 ? -significand.Exponent : significand.Exponent;
    char* first = WriteDigitsBefore(end, static_cast<std::uint32_t>(exponent), 4);
    *--first = significand.Exponent < 0 ? '-' : '+';
    *--first = 'E';
    first = WriteDigitsBefore(WriteDigitsBefore(first, significand.Low, 9), significand.High, 8);
    *--first = '.';
    *--first = static_cast<char>('0' + significand.High / PowerOfTen32[8]);
    *--first = negative ? '-' : ' ';
    return first;
}

// Rounds the 18 digits to the decimals, halves away from zero, and writes
// the fixed-point text. Only the digits kept are written: most texts need a
// few of the 18. Needs room for a sign, a point, 36 integer digits and the
// decimals.
char* WriteFixedBefore(char* end, bool negative, const TSignificand& significand, int decimals)
{
    // The rounded value in units of the last decimal goes first, against
    // the end; its integer digits then move a place for the point.
    char* first = end;
    // How many of the 18 digits fall behind the last decimal.
    const int dropped = SignificantDigits - 1 - significand.Exponent - decimals;
    if (significand.High == 0 || dropped >= SignificantDigits + 1) {
        // Zero, or below a tenth of the last decimal's unit.
    } else if (dropped <= 0) {
        first -= -dropped;
        std::memset(first, '0', static_cast<std::size_t>(-dropped));
        first = WriteDigitsBefore(WriteDigitsBefore(first, significand.Low, 9), significand.High);
    } else if (dropped < 9) {
        const std::uint32_t cut = PowerOfTen32[dropped];
        std::uint32_t low = significand.Low / cut;
        std::uint32_t high = significand.High;
        if (significand.Low % cut >= cut / 2 && ++low == PowerOfTen32[9 - dropped]) {
            low = 0;
            ++high;
        }
        first = WriteDigitsBefore(WriteDigitsBefore(first, low, 9 - dropped), high);
    } else {
        // The units fit 32 bits; High alone decides, but at a cut of one.
        const std::uint32_t cut = PowerOfTen32[dropped - 9];
        const bool up = cut == 1 ? significand.Low >= PowerOfTen32[9] / 2 : significand.High % cut >= cut / 2;
        const std::uint32_t value = significand.High / cut + (up ? 1 : 0);
        if (value != 0) {
            first = WriteDigitsBefore(first, value);
        }
    }
    // At least one integer digit.
    while (end - first < decimals + 1) {
        *--first = '0';
    }
    if (decimals > 0) {
        char* const fraction = end - decimals;
        for (char* c = first; c < fraction; ++c) {
            c[-1] = c[0];
        }
        fraction[-1] = '.';
        --first;
    }
    if (negative) {
        *--first = '-';
    }
    return first;
}

char* WriteNonFiniteBefore(char* end, double value)
{
    const char* word = std::isnan(value) ? " NAN" : value < 0 ? "-INF" : " INF";
    std::memcpy(end - 4, word, 4);
    return end - 4;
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
    const std::size_t limit = maxLength <= 0                  ? 0
        : static_cast<std::size_t>(maxLength) > MaxTextLength ? MaxTextLength
                                                              : static_cast<std::size_t>(maxLength);

    // The text goes at the end, after room for the blanks of the padding;
    // the longest is a sign, 36 integer digits, a point and the decimals.
    char buffer[MaxTextLength + 2 + ScientificExponent + MaxDecimals];
    char* const end = buffer + sizeof buffer;
    char* body;
    const bool negative = value < 0;
    if (!std::isfinite(value)) {
        body = WriteNonFiniteBefore(end, value);
    } else {
        // A magnitude below a hundredth of the last decimal's unit writes
        // zeros whatever its digits; the smallest ones would cost the most.
        const double magnitude = std::fabs(value);
        const TSignificand significand =
            magnitude < NegligibleBelow[decimals] ? TSignificand{0, 0, 0} : SignificandOf(magnitude);
        body = significand.Exponent >= ScientificExponent ? WriteScientificBefore(end, negative, significand)
                                                          : WriteFixedBefore(end, negative, significand, decimals);
    }
    const std::size_t length = static_cast<std::size_t>(end - body);

    // The padding comes first, so a width beyond the limit leaves only blanks.
    const std::size_t padding =
        width > 0 && static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
    const std::size_t blanks = padding < limit ? padding : limit;
    const std::size_t kept = length < limit - blanks ? length : limit - blanks;
    std::memset(body - blanks, ' ', blanks);
    return TShortString(std::string_view(body - blanks, blanks + kept));
}

TShortString TrimLeading(std::string_view text) { return TShortString(SkipBlanks(text)); }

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
