#pragma once
// The exact reference for FormatNumber, shared by its property test and its
// fuzzer: the same two rounding steps as the library, done on the exact
// decimal expansion of the double with integer arithmetic only.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace format_reference {

// An exact decimal expansion of a finite double, built with integer
// arithmetic only: the value is Digits (no leading zeros) divided by ten to
// the power Scale.
struct TExactDecimal {
    std::string Digits;
    int Scale = 0;
};

// Little-endian limbs of a base of 10^9.
using TBigInteger = std::vector<std::uint32_t>;

inline void Multiply(TBigInteger& number, std::uint32_t factor)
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

inline void MultiplyByPower(TBigInteger& number, std::uint32_t base, int exponent)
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

inline std::string ToDecimal(const TBigInteger& number)
{
    std::string text = std::to_string(number.back());
    for (std::size_t i = number.size() - 1; i-- > 0;) {
        const std::string limb = std::to_string(number[i]);
        text += std::string(9 - limb.size(), '0') + limb;
    }
    return text;
}

inline TExactDecimal ExactDecimal(double magnitude)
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
inline bool Increment(std::string& digits)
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

inline TRounded RoundTo18Digits(double magnitude)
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
        const bool aboveHalf =
            dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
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

inline std::string ReferenceFormat(double value, const TRounded& rounded, int width, int decimals, int maxLength)
{
    const std::string& significant = rounded.Significant;
    const int leadExponent = rounded.LeadExponent;
    const int power = leadExponent - 17;

    std::string body;
    if (leadExponent >= 36) {
        const std::string exponent = std::to_string(leadExponent);
        body = std::string(value < 0 ? "-" : " ") + significant[0] + "." + significant.substr(1) + "E+" +
            std::string(4 - exponent.size(), '0') + exponent;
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

} // namespace format_reference
