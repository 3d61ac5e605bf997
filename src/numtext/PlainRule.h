#pragma once

// The plain rule for the magnitude of a single, shared with the template rule,
// which falls back on its exponent form for a value far too wide for a field.

#include "numtext/SingleDecimal.h"

namespace keldran {

// Seven significant digits in fixed or exponent form, without a sign position.
char* writePlainMagnitude(char* out, const SixteenDigits& value);

// Seven significant digits always in exponent form ("0" for zero).
char* writeExponentMagnitude(char* out, const SixteenDigits& value);

}  // namespace keldran
