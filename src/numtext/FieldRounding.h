#pragma once

// A single rounded to a template's last decimal place: its sixteen-digit cut
// rounded half up. Two ways to the same result, as for the cut itself: the
// exact one from the sixteen digits, and a fixed-point one straight from the
// binary value that declines the few values it cannot settle.

#include <cstdint>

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

// The same result in 128-bit fixed point, or false for a value that needs the
// cut: one of 10^13 units of the last place or more, or one whose exact value
// lies so close below a half unit that the cut could round it up to the half.
bool roundFieldFast(const SingleParts& parts, int decimals, FieldDigits& field);

}  // namespace keldran
