#pragma once

// Small integer helpers shared by the plain and the template rules.

#include <bit>
#include <cstdint>

namespace keldran {

inline constexpr std::uint64_t kPowersOfTen[20] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// Number of decimal digits of a value of at least 1.
[[gnu::always_inline]] inline int countDigits(std::uint64_t value) {
    const int guess = (std::bit_width(value) * 1233) >> 12;  // about log10(2^width)
    return guess + 1 - (value < kPowersOfTen[guess] ? 1 : 0);
}

// Digits kept by the digit rounding: value = digits x 10^exponent.
struct RoundedDigits {
    std::uint64_t digits;
    int exponent;
};

// Keeps the first `keep` (0 to 16) of the sixteen digits, adding one unit in
// the last kept place when the first dropped digit is 5 or more. A carry out
// of a run of 9s leaves a power of ten (keep + 1 digits, trailing zeros).
inline RoundedDigits roundToDigits(std::uint64_t sixteen, int exponent, int keep) {
    if (keep >= 16) return {sixteen, exponent};
    const std::uint64_t unit = kPowersOfTen[16 - keep];
    std::uint64_t kept = sixteen / unit;
    if (sixteen - kept * unit >= unit / 2) ++kept;
    return {kept, exponent + 16 - keep};
}

inline RoundedDigits dropTrailingZeros(RoundedDigits value) {
    while (value.digits != 0 && value.digits % 10 == 0) {
        value.digits /= 10;
        ++value.exponent;
    }
    return value;
}

// "00" to "99", two characters each.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes exactly `count` digits of `value` (leading zeros if it is shorter).
[[gnu::always_inline]] inline void writeDigits(char* out, std::uint64_t value, int count) {
    constexpr const char* kPairs = kDigitPairs;
    char* end = out + count;
    while (end - out >= 2) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--end = kPairs[pair + 1];
        *--end = kPairs[pair];
    }
    if (end != out) *--end = static_cast<char>('0' + value % 10);
}

// The eight decimal digits of a value below 10^8 as eight bytes 0 to 9, the
// first digit in the lowest byte (the order of text in memory on a
// little-endian machine): all four pairs divided at once in one register.
[[gnu::always_inline]] inline std::uint64_t eightDigitBytes(std::uint64_t value) {
    const std::uint64_t merged = (value / 10000) | ((value % 10000) << 32);
    // 10486 / 2^20 is 1/100 closely enough below 10^4; 103 / 2^10 is 1/10 below 100.
    const std::uint64_t top = ((merged * 10486) >> 20) & ((0x7Full << 32) | 0x7Full);
    const std::uint64_t bottom = merged - 100 * top;
    const std::uint64_t hundreds = (bottom << 16) + top;
    std::uint64_t tens = (hundreds * 103) >> 10;
    tens &= (0xFull << 48) | (0xFull << 32) | (0xFull << 16) | 0xFull;
    tens += (hundreds - 10 * tens) << 8;
    return tens;
}

// The first digit, "." and the other digits when there are any, then "E", the
// exponent's sign and at least two exponent digits: 1.234568E+07, 1E-08.
// `pointPosition` is the number of digits before the point in fixed form.
inline char* writeExponentForm(char* out, const char* digits, int count, int pointPosition) {
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        for (int i = 1; i < count; ++i) *out++ = digits[i];
    }
    *out++ = 'E';
    int exponent = pointPosition - 1;
    *out++ = exponent < 0 ? '-' : '+';
    if (exponent < 0) exponent = -exponent;
    const int width = exponent >= 100 ? 3 : 2;
    writeDigits(out, static_cast<std::uint64_t>(exponent), width);
    return out + width;
}

}  // namespace keldran
