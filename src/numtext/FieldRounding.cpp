#include "numtext/FieldRounding.h"

#include <bit>

#include "numtext/DecimalDigits.h"

namespace keldran {

namespace {

using U128 = unsigned __int128;

// Below this many units of the last place the cut keeps at least one digit
// after that place, which the proof of the fixed-point way needs.
constexpr std::uint64_t kMaxFastUnits = 10000000000000ull;  // 10^13

// Beyond this many halvings the value is below 2^-22 units: it rounds to zero.
constexpr int kMaxHalvings = 100;

// 10^15 > 2^49: the cut moves a value by less than 2^-49 of its magnitude.
constexpr int kCutBits = 49;

FieldDigits fieldOf(std::uint64_t units, int decimals) {
    if (units == 0) return FieldDigits{};
    const int count = countDigits(units);
    return {units, count, count - decimals};
}

// The same steps as the 128-bit way below for the templates' usual few
// decimals and values of at least 2^-38: everything fits in 64 bits.
constexpr int kMaxShortDecimals = 3;   // significand x 10^3 < 2^34
constexpr int kMaxShortHalvings = 62;  // 2 x 2^34 + 2^62 < 2^64

bool roundShort(std::uint64_t scaled, int halvings, int decimals, FieldDigits& field) {
    const std::uint64_t one = std::uint64_t{1} << (halvings + 1);
    const std::uint64_t doubled = 2 * scaled + (one >> 1);
    const std::uint64_t units = doubled >> (halvings + 1);
    const std::uint64_t belowNext = one - (doubled & (one - 1));
    const int gapBits = halvings + 1 + std::bit_width(units + 1) - kCutBits;
    if (gapBits > 0 && belowNext < (std::uint64_t{1} << gapBits)) return false;
    field = fieldOf(units, decimals);
    return true;
}

}  // namespace

FieldDigits roundFieldExact(const SixteenDigits& value, int decimals) {
    if (value.digits == 0) return FieldDigits{};
    const int keep = value.exponent + 16 + decimals;
    if (keep < 0) return FieldDigits{};  // below a tenth of the last place
    const RoundedDigits rounded = roundToDigits(value.digits, value.exponent, keep);
    if (rounded.digits == 0) return FieldDigits{};
    const int count = countDigits(rounded.digits);
    return {rounded.digits, count, rounded.exponent + count};
}

// With v the value in units of the last place and u the unit of the cut's
// 16th digit (u < 1/10 here), the cut c satisfies trunc_u(v) <= c < v + u, and
// every half unit is a multiple of u. So round(c) differs from round(v) only
// when v lies less than u below a half unit; u < 2^-49 x v bounds that gap.
bool roundFieldFast(const SingleParts& parts, int decimals, FieldDigits& field) {
    field = FieldDigits{};
    if (parts.zero) return true;
    const int e = parts.binaryExponent;
    if (e < 0 && e >= -kMaxShortHalvings && decimals <= kMaxShortDecimals)
        return roundShort(parts.significand * kPowersOfTen[decimals], -e, decimals, field);
    const U128 scaled = U128(parts.significand) * kPowersOfTen[decimals];  // < 2^78
    if (e >= 0) {
        if (e > 40 || (scaled << e) >= kMaxFastUnits) return false;
        field = fieldOf(static_cast<std::uint64_t>(scaled << e), decimals);
        return true;
    }
    const int halvings = -e;
    if (halvings > kMaxHalvings) return true;  // zero
    // v + 1/2 in units of 2^-(halvings + 1).
    const U128 one = U128(1) << (halvings + 1);
    const U128 doubled = 2 * scaled + (one >> 1);
    const U128 units = doubled >> (halvings + 1);
    if (units >= kMaxFastUnits) return false;
    const U128 belowNext = one - (doubled & (one - 1));
    const int gapBits =
        halvings + 1 + std::bit_width(static_cast<std::uint64_t>(units) + 1) - kCutBits;
    if (gapBits > 0 && belowNext < (U128(1) << gapBits)) return false;
    field = fieldOf(static_cast<std::uint64_t>(units), decimals);
    return true;
}

}  // namespace keldran
