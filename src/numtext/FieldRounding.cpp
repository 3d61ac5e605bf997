/*
 * Rounds a single's magnitude half up to a number of decimals, from its sixteen-digit cut or
 * directly from the binary value in 128-bit integers. The binary way may decline with false; field
 * then holds zero, not a result, and the value needs the cut.
 */
#include "numtext/FieldRounding.h"

#include <bit>

#include "numtext/DecimalDigits.h"

namespace keldran {

namespace {

using U128 = unsigned __int128;

// Beyond this many halvings the value is below 2^-22 units: it rounds to zero.
constexpr int kMaxHalvings = 100;

}  // namespace

FieldDigits roundFieldExact(const SixteenDigits& value, int decimals) {
    if (value.digits == 0) return FieldDigits{};
    // Digits of the cut that reach the last place. It may be 0: 0.5 at no decimals keeps none, yet
    // its dropped 5 rounds up to 1 unit.
    const int keep = value.exponent + 16 + decimals;
    if (keep < 0) return FieldDigits{};  // below a tenth of the last place
    const RoundedDigits rounded = roundToDigits(value.digits, value.exponent, keep);
    if (rounded.digits == 0) return FieldDigits{};
    const int count = countDigits(rounded.digits);
    return {rounded.digits, count, rounded.exponent + count};
}

bool roundFieldWide(const SingleParts& parts, int decimals, FieldDigits& field) {
    field = FieldDigits{};
    if (parts.zero) return true;
    const int e = parts.binaryExponent;
    const U128 scaled = U128(parts.significand) * kPowersOfTen[decimals];  // < 2^78
    if (e >= 0) {
        // Testing e first keeps the shift within 128 bits: 2^78 shifted by 40 stays below 2^118.
        if (e > 40 || (scaled << e) >= kMaxFastUnits) return false;
        field = fieldOf(static_cast<std::uint64_t>(scaled << e), decimals);
        return true;
    }
    const int halvings = -e;
    if (halvings > kMaxHalvings) return true;  // zero
    // v + 1/2 in units of 2^-(halvings + 1).
    const U128 one = U128(1) << (halvings + 1);
    // For 2.5 at no decimals (10485760 x 2^-22) this is 25165824 = 3 x 2^23, so units is 3.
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
