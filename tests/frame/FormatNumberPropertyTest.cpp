#include "frame/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// An exact decimal expansion of a finite double, built with integer
// arithmetic only: the value is Digits (no leading zeros) divided by ten to
// the power Scale.
struct TExactDecimal {
    std::string Digits;
    int Scale = 0;
};

// Little-endian limbs of a base of 10^9.
using TBigInteger = std::vector<std::uint32_t>;

void Multiply(TBigInteger& number, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : number) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product % 1000000000u);
        carry = product / 1000000000u;
    }
    while (carry != 0) {
        number.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
        carry /= 1000000000u;
    }
}

void MultiplyByPower(TBigInteger& number, std::uint32_t base, int exponent)
{
    // The largest power of the base that keeps a limb product in 64 bits.
    std::uint32_t chunk = 1;
    int chunkExponent = 0;
    while (std::uint64_t{chunk} * base < (std::uint64_t{1} << 32)) {
        chunk *= base;
        ++chunkExponent;
    }
    for (; exponent >= chunkExponent; exponent -= chunkExponent) {
        Multiply(number, chunk);
    }
    for (; exponent > 0; --exponent) {
        Multiply(number, base);
    }
}

std::string ToDecimal(const TBigInteger& number)
{
    std::string text = std::to_string(number.back());
    for (std::size_t i = number.size() - 1; i-- > 0;) {
        const std::string limb = std::to_string(number[i]);
        text += std::string(9 - limb.size(), '0') + limb;
    }
    return text;
}

TExactDecimal ExactDecimal(double magnitude)
{
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = biased - 1075;
    if (biased == 0) {
        exponent = -1074;
    } else {
        mantissa |= std::uint64_t{1} << 52;
    }
    if (mantissa == 0) {
        return {"0", 0};
    }
    TBigInteger number{static_cast<std::uint32_t>(mantissa % 1000000000u)};
    if (mantissa >= 1000000000u) {
        number.push_back(static_cast<std::uint32_t>(mantissa / 1000000000u % 1000000000u));
        if (mantissa >= 1000000000000000000u) {
            number.push_back(static_cast<std::uint32_t>(mantissa / 1000000000000000000u));
        }
    }
    // m * 2^-k is m * 5^k / 10^k.
    TExactDecimal result;
    if (exponent >= 0) {
        MultiplyByPower(number, 2, exponent);
    } else {
        MultiplyByPower(number, 5, -exponent);
        result.Scale = -exponent;
    }
    result.Digits = ToDecimal(number);
    return result;
}

// Adds one in the last place of a digit string; returns whether it grew.
bool Increment(std::string& digits)
{
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// The reference takes the same two steps as the library: to the nearest at
// 18 significant digits, ties to even, then halves away from zero at the
// decimals. This is the first step: 18 digits S with the value
// S[0].S[1]...S[17] times ten to the LeadExponent.
struct TRounded {
    std::string Significant;
    int LeadExponent = 0;
};

TRounded RoundTo18Digits(double magnitude)
{
    const TExactDecimal exact = ExactDecimal(magnitude);
    std::string significant = exact.Digits;
    int power = -exact.Scale;
    if (significant == "0") {
        significant = std::string(18, '0');
        power = -17;
    } else if (significant.size() < 18) {
        power -= static_cast<int>(18 - significant.size());
        significant += std::string(18 - significant.size(), '0');
    } else if (significant.size() > 18) {
        const std::string dropped = significant.substr(18);
        power += static_cast<int>(dropped.size());
        significant.resize(18);
        const bool aboveHalf = dropped[0] > '5'
            || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
        const bool half = dropped[0] == '5' && !aboveHalf;
        if (aboveHalf || (half && (significant.back() - '0') % 2 == 1)) {
            if (Increment(significant)) {
                significant.pop_back();
                ++power;
            }
        }
    }
    return {significant, power + 17};
}

std::string ReferenceFormat(double value, const TRounded& rounded, int width, int decimals, int maxLength)
{
    const std::string& significant = rounded.Significant;
    const int leadExponent = rounded.LeadExponent;
    const int power = leadExponent - 17;

    std::string body;
    if (leadExponent >= 36) {
        const std::string exponent = std::to_string(leadExponent);
        body = std::string(value < 0 ? "-" : " ") + significant[0] + "." + significant.substr(1)
            + "E+" + std::string(4 - exponent.size(), '0') + exponent;
    } else {
        // Units of 10^-decimals: S * 10^(power + decimals), rounded half up.
        const int shift = power + decimals;
        std::string units;
        if (shift >= 0) {
            units = significant + std::string(shift, '0');
        } else {
            const std::string padded = std::string(-shift, '0') + significant;
            units = padded.substr(0, padded.size() + shift);
            if (padded[padded.size() + shift] >= '5') {
                Increment(units);
            }
        }
        const std::size_t start = units.find_first_not_of('0');
        units = start == std::string::npos ? "" : units.substr(start);
        if (units.size() < static_cast<std::size_t>(decimals) + 1) {
            units = std::string(decimals + 1 - units.size(), '0') + units;
        }
        body = value < 0 ? "-" : "";
        body += units.substr(0, units.size() - decimals);
        if (decimals > 0) {
            body += "." + units.substr(units.size() - decimals);
        }
    }
    if (width > 0 && body.size() < static_cast<std::size_t>(width)) {
        body = std::string(width - body.size(), ' ') + body;
    }
    return body.substr(0, static_cast<std::size_t>(maxLength));
}

class FormatNumberProperty : public testing::Test {
protected:
    // Checks one value at every number of decimals, with the text neither
    // padded nor cut, then once with a random width and maximum length.
    void Check(double value)
    {
        const TRounded rounded = RoundTo18Digits(std::fabs(value));
        for (int decimals = 0; decimals <= 18; ++decimals) {
            const std::string expected = ReferenceFormat(value, rounded, 0, decimals, 255);
            ASSERT_EQ(FormatNumber(value, 0, decimals, 255).View(), expected)
                << std::hexfloat << value << " decimals " << decimals;
        }
        const int width = static_cast<int>(Random() % 70) - 5;
        const int decimals = static_cast<int>(Random() % 19);
        const int maxLength = static_cast<int>(Random() % 70);
        ASSERT_EQ(FormatNumber(value, width, decimals, maxLength).View(),
                  ReferenceFormat(value, rounded, width, decimals, maxLength))
            << std::hexfloat << value << " width " << width << " decimals " << decimals
            << " max " << maxLength;
    }

    double Uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(Random);
    }

    std::mt19937_64 Random{0x5EED};
};

TEST_F(FormatNumberProperty, AnyBitPattern)
{
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t bits = Random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            Check(value);
        }
    }
}

TEST_F(FormatNumberProperty, TypicalMeasures)
{
    for (int i = 0; i < 3000; ++i) {
        Check(Uniform(-20000, 20000));
        Check(std::ldexp(Uniform(-1, 1), static_cast<int>(Random() % 120) - 60));
    }
}

TEST_F(FormatNumberProperty, ExactHalves)
{
    // Binary fractions such as 0.125 are exact halves at some decimals.
    for (int i = 0; i < 3000; ++i) {
        const double numerator = static_cast<double>(static_cast<std::int64_t>(Random() % 2000001) - 1000000);
        Check(std::ldexp(numerator, -static_cast<int>(Random() % 12)));
    }
}

TEST_F(FormatNumberProperty, DecimalTextsNearHalves)
{
    // Decimal halves such as 2.675 are not doubles; the nearest double can
    // sit on either side and may or may not round to the half at 18 digits.
    for (int i = 0; i < 3000; ++i) {
        const int places = 1 + static_cast<int>(Random() % 6);
        const std::string text = std::to_string(Random() % 100000) + "."
            + std::to_string(Random() % 100000).substr(0, places - 1) + "5";
        Check(std::strtod(text.c_str(), nullptr));
        Check(-std::strtod(text.c_str(), nullptr));
    }
}

TEST_F(FormatNumberProperty, TiesAtTheEighteenthDigit)
{
    // An odd m times 2^-k is exactly m * 5^k / 10^k, so with m * 5^k of 19
    // digits its last significant digit is a 5 right after the 18th.
    std::uint64_t power = 5;
    for (int k = 1; k <= 27; ++k, power *= 5) {
        const std::uint64_t low = (1000000000000000000u + power - 1) / power;
        const std::uint64_t high = std::min<std::uint64_t>(10000000000000000000u / power, std::uint64_t{1} << 53);
        if (low > high) {
            continue;
        }
        for (int i = 0; i < 40; ++i) {
            const std::uint64_t m = (low + Random() % (high - low + 1)) | 1;
            if (m <= high) {
                Check(std::ldexp(static_cast<double>(m), -k));
            }
        }
    }
}

TEST_F(FormatNumberProperty, NegativeValuesThatRoundToZero)
{
    for (int i = 0; i < 2000; ++i) {
        Check(-std::ldexp(Uniform(0.5, 1), -static_cast<int>(Random() % 1070)));
    }
    Check(-0.0);
    Check(0.0);
    Check(-std::numeric_limits<double>::denorm_min());
}

TEST_F(FormatNumberProperty, NearTheScientificThreshold)
{
    double up = 1e36;
    double down = 1e36;
    for (int i = 0; i < 500; ++i) {
        Check(up);
        Check(-down);
        up = std::nextafter(up, HUGE_VAL);
        down = std::nextafter(down, 0.0);
    }
    for (int i = 0; i < 1000; ++i) {
        Check(1e36 * Uniform(0.999, 1.001));
        Check(std::ldexp(Uniform(1, 2), static_cast<int>(Random() % 1024)));
    }
}

} // namespace
