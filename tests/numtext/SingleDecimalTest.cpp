#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numtext/DecimalDigits.h"
#include "numtext/SingleDecimal.h"

namespace keldran {
namespace {

float fromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

std::string describe(std::uint32_t bits, const SixteenDigits& digits) {
    char text[96];
    std::snprintf(text, sizeof text, "bits %08X: %s%llu e%d", static_cast<unsigned>(bits),
                  digits.negative ? "-" : "", static_cast<unsigned long long>(digits.digits),
                  digits.exponent);
    return text;
}

// Compares the two ways for one bit pattern; returns whether the fast one applied.
bool expectFastMatchesExact(std::uint32_t bits) {
    const SingleParts parts = splitSingle(fromBits(bits));
    SixteenDigits fast;
    if (!sixteenDigitsFast(parts, fast)) return false;
    const SixteenDigits exact = sixteenDigitsExact(parts);
    EXPECT_EQ(fast, exact) << describe(bits, fast) << " but exactly " << describe(bits, exact);
    return true;
}

TEST(SingleDecimalTest, FastWayMatchesExactWayOnRandomBitPatterns) {
    std::mt19937 random(7411);
    int fastCount = 0;
    for (int i = 0; i < 2000000; ++i) {
        if (expectFastMatchesExact(static_cast<std::uint32_t>(random()))) ++fastCount;
        if (::testing::Test::HasFailure()) return;
    }
    // The program's own magnitudes: exponent fields 100 to 170 (1e-8 to 1e13).
    std::uniform_int_distribution<std::uint32_t> field(100, 170);
    std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
    for (int i = 0; i < 2000000; ++i) {
        const std::uint32_t bits =
            (field(random) << 23) | fraction(random) | (i % 2 ? 0x80000000u : 0);
        ASSERT_TRUE(expectFastMatchesExact(bits)) << std::hex << bits;
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(fastCount, 1300000);  // all but the tiniest magnitudes
}

// Bit patterns around every place where the arithmetic changes: the ends of
// every binade, singles next to powers of ten, the extreme exponent fields.
TEST(SingleDecimalTest, FastWayMatchesExactWayAtBoundaries) {
    std::vector<std::uint32_t> patterns;
    for (std::uint32_t field = 1; field <= 255; ++field) {
        for (std::uint32_t fraction = 0; fraction < 256; ++fraction) {
            patterns.push_back((field << 23) | fraction);
            patterns.push_back((field << 23) | (0x7FFFFF - fraction));
        }
    }
    for (int power = -38; power <= 38; ++power) {
        const std::uint32_t nearest = std::bit_cast<std::uint32_t>(std::pow(10.0f, float(power)));
        for (std::uint32_t step = 0; step <= 16; ++step) {
            patterns.push_back(nearest + step);
            patterns.push_back(nearest - step);
        }
    }
    for (std::uint32_t bits : patterns) {
        expectFastMatchesExact(bits);
        if (::testing::Test::HasFailure()) return;
    }
}

struct KnownCut {
    std::uint32_t bits;
    std::uint64_t digits;
    int exponent;
};

TEST(SingleDecimalTest, KnownSixteenDigitCuts) {
    const KnownCut cuts[] = {
        {0x3F000000, 5000000000000000ull, -16},  // 0.5
        {0x3A000000, 4882812500000000ull, -19},  // 0.00048828125, exact
        {0x41C80000, 2500000000000000ull, -14},  // 25
        // 1.1754943508222875|079... : the 17th digit 5 rounds up
        {0x00800000, 1175494350822288ull, -53},
        // 3.4028234663852885|98... x 10^38, the largest normal
        {0x7F7FFFFF, 3402823466385289ull, 23},
        // 2^128 = 3.4028236692093846|3... x 10^38, infinity's value
        {0x7F800000, 3402823669209385ull, 23},
        // 999.9949951171875 has exactly sixteen digits
        {std::bit_cast<std::uint32_t>(999.995f), 9999949951171875ull, -13},
    };
    for (const KnownCut& cut : cuts) {
        const SixteenDigits digits = sixteenDigits(fromBits(cut.bits));
        EXPECT_EQ(digits.digits, cut.digits) << std::hex << cut.bits;
        EXPECT_EQ(digits.exponent, cut.exponent) << std::hex << cut.bits;
        EXPECT_EQ(sixteenDigitsExact(splitSingle(fromBits(cut.bits))), digits);
    }
    EXPECT_EQ(sixteenDigits(-0.0f), SixteenDigits{});
    EXPECT_EQ(sixteenDigits(fromBits(0x80000001)), SixteenDigits{});
    EXPECT_TRUE(sixteenDigits(-1.0f).negative);
}

TEST(SingleDecimalTest, CutLooksOnlyAtTheSeventeenthDigit) {
    // ...4999999999 7 becomes ...5000000000 and then rounds up at seven digits
    const SixteenDigits cut = cutToSixteen("12345674999999997", 17, -10);
    EXPECT_EQ(cut.digits, 1234567500000000ull);
    EXPECT_EQ(cut.exponent, -9);
    EXPECT_EQ(roundToDigits(cut.digits, cut.exponent, 7).digits, 1234568ull);

    EXPECT_EQ(cutToSixteen("1234567890123456499999", 22, 0).digits, 1234567890123456ull);
    EXPECT_EQ(cutToSixteen("12345678901234565", 17, 0).digits, 1234567890123457ull);

    const SixteenDigits carried = cutToSixteen("99999999999999995", 17, -20);
    EXPECT_EQ(carried.digits, 1000000000000000ull);
    EXPECT_EQ(carried.exponent, -18);

    const SixteenDigits padded = cutToSixteen("5", 1, -1);
    EXPECT_EQ(padded.digits, 5000000000000000ull);
    EXPECT_EQ(padded.exponent, -16);
}

TEST(SingleDecimalTest, DigitRoundingCarriesThroughNines) {
    // 999.96 to four digits is 1000: a power of ten with one digit more
    const RoundedDigits rounded = roundToDigits(9999600000000000ull, -13, 4);
    EXPECT_EQ(rounded.digits, 10000ull);
    EXPECT_EQ(rounded.exponent, -1);
    const RoundedDigits stripped = dropTrailingZeros(rounded);
    EXPECT_EQ(stripped.digits, 1ull);
    EXPECT_EQ(stripped.exponent, 3);
    // keeping no digit: one unit of the place above when the first is 5 or more
    EXPECT_EQ(roundToDigits(5000000000000000ull, -17, 0).digits, 1ull);
    EXPECT_EQ(roundToDigits(4999999999999999ull, -17, 0).digits, 0ull);

    for (std::uint64_t value : {1ull, 9ull, 10ull, 99ull, 100ull, 999999999999999ull,
                                1000000000000000ull, 9999999999999999ull, 10000000000000000ull}) {
        EXPECT_EQ(countDigits(value), static_cast<int>(std::to_string(value).size())) << value;
    }
}

// The exact expansion, checked against the C library's exact printing of the
// same value as a double (every single is a double, glibc prints it exactly).
TEST(SingleDecimalTest, ExactExpansionMatchesTheCLibrary) {
    std::mt19937 random(99);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t bits = static_cast<std::uint32_t>(random()) & 0x7FFFFFFF;
        const SingleParts parts = splitSingle(fromBits(bits));
        if (parts.zero) continue;
        char digits[kMaxExpansionDigits];
        int exponent = 0;
        const int count = exactExpansion(parts.significand, parts.binaryExponent, digits, exponent);
        const double value = std::ldexp(double(parts.significand), parts.binaryExponent);
        char printed[200];
        std::snprintf(printed, sizeof printed, "%.130e", value);
        std::string libraryDigits = std::string(1, printed[0]) + std::string(printed + 2, 130);
        std::string ours(digits, static_cast<std::size_t>(count));
        while (libraryDigits.back() == '0') libraryDigits.pop_back();
        while (ours.back() == '0') ours.pop_back();
        ASSERT_EQ(ours, libraryDigits) << std::hex << bits;
        ASSERT_EQ(exponent + count - 1, std::atoi(printed + 133)) << std::hex << bits;
    }
}

}  // namespace
}  // namespace keldran
