#include "frame/Measure.h"

#include <gtest/gtest.h>

#include "FormatNumberReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using format_reference::ReferenceFormat;
using format_reference::RoundTo18Digits;
using format_reference::TRounded;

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
            << std::hexfloat << value << " width " << width << " decimals " << decimals << " max " << maxLength;
    }

    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(Random); }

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
        const std::string text =
            std::to_string(Random() % 100000) + "." + std::to_string(Random() % 100000).substr(0, places - 1) + "5";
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

TEST_F(FormatNumberProperty, NearHalfAndAHundredthOfTheLastDecimal)
{
    // Around half the last decimal's unit the text turns from zeros to a one;
    // below a hundredth of it the digits are not worked out at all.
    for (int decimals = 0; decimals <= 18; ++decimals) {
        for (const char* form : {"5e-%d", "1e-%d"}) {
            char text[16];
            std::snprintf(text, sizeof text, form, form[0] == '5' ? decimals + 1 : decimals + 2);
            double up = std::strtod(text, nullptr);
            double down = up;
            for (int i = 0; i < 20; ++i) {
                Check(up);
                Check(-down);
                up = std::nextafter(up, HUGE_VAL);
                down = std::nextafter(down, 0.0);
            }
        }
    }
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
