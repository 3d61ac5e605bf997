#pragma once

// A single rounded to a template's last decimal place: its sixteen-digit cut
// rounded half up. Two ways to the same result, as for the cut itself: the
// exact one from the sixteen digits, and a fixed-point one straight from the
// binary value that declines the few values it cannot settle.

#include <bit>
#include <cstdint>

#include "numtext/DecimalDigits.h"
#include "numtext/SingleDecimal.h"

namespace keldran {

// value (its magnitude) rounded = digits x 10^-decimals.
struct FieldDigits {
    std::uint64_t digits = 0;  // 0 for a value that shows as zero
    int count = 1;             // digits of `digits`, 1 for zero
    int pointPosition = 0;     // digits before the point; 0 for zero

    friend bool operator==(const FieldDigits&, const FieldDigits&) = default;
};

// From the sixteen-digit cut.
FieldDigits roundFieldExact(const SixteenDigits& value, int decimals);

[[gnu::always_inline]] inline FieldDigits fieldOf(std::uint64_t units, int decimals) {
    if (units == 0) return FieldDigits{};
    const int count = countDigits(units);
    return {units, count, count - decimals};
}

// The fixed-point way in 128 bits, for any value (roundFieldFast below).
bool roundFieldWide(const SingleParts& parts, int decimals, FieldDigits& field);

// Below this many units of the last place the cut keeps at least one digit
// after that place, which the proof of the fixed-point way needs.
inline constexpr std::uint64_t kMaxFastUnits = 10000000000000ull;  // 10^13

// The same steps as the 128-bit way for up to 11 decimals and values of at
// least 2^-38: everything fits in 64 bits. Inline, so that a template known
// when compiling folds into it.
inline constexpr int kMaxShortDecimals = 11;  // significand x 10^11 < 2^61
inline constexpr int kMaxShortHalvings = 62;  // 2 x 2^61 + 2^62 < 2^64
// 10^15 > 2^49: the cut moves a value by less than 2^-49 of its magnitude.
inline constexpr int kCutBits = 49;

// With v the value in units of the last place and u the unit of the cut's
// 16th digit (u < 1/10 here), the cut c satisfies trunc_u(v) <= c < v + u, and
// every half unit is a multiple of u. So round(c) differs from round(v) only
// when v lies less than u below a half unit; u < 2^-49 x v bounds that gap.
[[gnu::always_inline]] inline bool roundShort(std::uint64_t scaled, int halvings, int decimals, FieldDigits& field) {
    const std::uint64_t one = std::uint64_t{1} << (halvings + 1);
    const std::uint64_t doubled = 2 * scaled + (one >> 1);
    const std::uint64_t units = doubled >> (halvings + 1);
    if (units >= kMaxFastUnits) return false;
    const std::uint64_t belowNext = one - (doubled & (one - 1));
    const int gapBits = halvings + 1 + std::bit_width(units + 1) - kCutBits;
    if (gapBits > 0 && belowNext < (std::uint64_t{1} << gapBits)) return false;
    field = fieldOf(units, decimals);
    return true;
}

// The same result in fixed point, or false for a value that needs the cut:
// one of 10^13 units of the last place or more, or one whose exact value lies
// so close below a half unit that the cut could round it up to the half.
[[gnu::always_inline]] inline bool roundFieldFast(const SingleParts& parts, int decimals, FieldDigits& field) {
    field = FieldDigits{};
    const int e = parts.binaryExponent;
    if (!parts.zero && e < 0 && e >= -kMaxShortHalvings && decimals <= kMaxShortDecimals)
        return roundShort(parts.significand * kPowersOfTen[decimals], -e, decimals, field);
    return roundFieldWide(parts, decimals, field);
}

}  // namespace keldran
