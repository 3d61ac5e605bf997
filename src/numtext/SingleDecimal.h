#pragma once

// The decimal digits of a single: its exact value cut to sixteen significant
// digits, the 17th digit deciding, half up. Two ways to the same result: a
// fast one in 128-bit integers for all but the tiniest magnitudes, and an
// exact one through the full decimal expansion in a big integer, which also
// serves as the reference that the fast one is checked against.

#include <bit>
#include <cstdint>

namespace keldran {

// A single taken apart. Zero, negative zero and subnormals (exponent field 0)
// are zero with no sign; every other single is significand x 2^binaryExponent,
// the all-ones exponent field included (it stands for 2^128 x (1 + fraction)).
struct SingleParts {
    bool negative = false;
    bool zero = true;
    std::uint32_t significand = 0;  // 2^23 to 2^24 - 1 unless zero
    int binaryExponent = 0;         // -149 to 105
};

// value = digits x 10^exponent, where digits is 0 (and then exponent 0) or has
// exactly sixteen digits, trailing zeros kept: the point lies exponent + 16
// digits after the first digit.
struct SixteenDigits {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;

    friend bool operator==(const SixteenDigits&, const SixteenDigits&) = default;
};

inline SingleParts splitSingle(float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const int field = static_cast<int>((bits >> 23) & 0xFF);
    SingleParts parts;
    if (field == 0) return parts;
    parts.zero = false;
    parts.negative = (bits >> 31) != 0;
    parts.significand = (bits & 0x7FFFFF) | 0x800000;
    parts.binaryExponent = field - 150;
    return parts;
}

// Fills `result` and returns true, or returns false when the magnitude is too
// small for 128-bit arithmetic (below about 1e-23).
bool sixteenDigitsFast(const SingleParts& parts, SixteenDigits& result);

// The same digits by way of the full expansion. Allocation-free too.
SixteenDigits sixteenDigitsExact(const SingleParts& parts);

// The fast way where it reaches, the exact one otherwise.
SixteenDigits sixteenDigits(float value);
SixteenDigits sixteenDigits(const SingleParts& parts);

// The longest exact expansion of a single: 2^24 x 5^149 has 112 digits.
inline constexpr int kMaxExpansionDigits = 120;

// Writes the exact decimal digits of significand x 2^binaryExponent (no
// leading zeros, trailing zeros kept) and sets `exponent` so that the value is
// digits x 10^exponent. Returns the digit count. `significand` must not be 0.
int exactExpansion(std::uint32_t significand, int binaryExponent, char* digits, int& exponent);

// The sixteen-digit cut of a digit string (first digit not 0): the 17th digit
// rounds the 16th up when it is 5 or more, whatever follows it.
SixteenDigits cutToSixteen(const char* digits, int count, int exponent);

}  // namespace keldran
