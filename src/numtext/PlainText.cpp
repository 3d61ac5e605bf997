#include <bit>
#include <cstring>
#include <string>

#include "numtext/DecimalDigits.h"
#include "numtext/FieldRounding.h"
#include "numtext/NumberText.h"
#include "numtext/PlainRule.h"

namespace keldran {

namespace {

// A nonzero value's seven-digit rounding, as text digits and point position.
struct SevenDigits {
    char digits[8];
    int count;
    int exponent;       // value = digits x 10^exponent
    int pointPosition;  // exponent + count
};

constexpr std::uint64_t kSixDigits = 1000000;
constexpr std::uint64_t kSevenDigits = 10000000;

// Seven digits, the usual case: all made at once, and the trailing zeros
// then found among them, with no division for each.
bool sevenDigitsAtOnce(std::uint64_t digits, int exponent, SevenDigits& seven) {
    if constexpr (std::endian::native != std::endian::little) return false;
    if (digits < kSixDigits || digits >= kSevenDigits) return false;
    // Byte i is digit i; the eighth byte is 0, and so is no first digit.
    const std::uint64_t bytes = eightDigitBytes(digits) >> 8;
    const std::uint64_t text = bytes + 0x0030303030303030ull;
    std::memcpy(seven.digits, &text, sizeof text);
    const int last = 7 - std::countl_zero(bytes) / 8;  // the last digit that is no 0
    seven.count = last + 1;
    seven.exponent = exponent + 6 - last;
    seven.pointPosition = exponent + 7;
    return true;
}

SevenDigits sevenDigitsOf(RoundedDigits rounded) {
    SevenDigits seven;
    if (sevenDigitsAtOnce(rounded.digits, rounded.exponent, seven)) return seven;
    rounded = dropTrailingZeros(rounded);
    seven.count = countDigits(rounded.digits);
    seven.exponent = rounded.exponent;
    seven.pointPosition = rounded.exponent + seven.count;
    writeDigits(seven.digits, rounded.digits, seven.count);
    return seven;
}

SevenDigits sevenDigits(const SixteenDigits& value) {
    return sevenDigitsOf(roundToDigits(value.digits, value.exponent, 7));
}

// The seven-digit rounding of a nonzero value by way of the templates'
// fixed-point rounding at 6 - k decimals, k the place of the first digit of
// the cut: guessed from the binary exponent, then moved while the rounding
// shows fewer or more than seven digits. Rounding up to 10^6 units may come
// from just below 10^k, which the rounding at one decimal more settles.
bool sevenDigitsFast(const SingleParts& parts, RoundedDigits& rounded) {
    const int binade = parts.binaryExponent + 23;   // 2^binade <= value < 2^(binade + 1)
    if (binade < -40 || binade > 24) return false;  // the fields reach 10^-9 to 10^7
    int k = (binade * 1233) >> 12;                  // within one of the place
    for (int tries = 0; tries < 3; ++tries) {
        const int decimals = 6 - k;
        FieldDigits field;
        if (decimals < 0 || decimals >= NumTemplate::kMaxPlaces ||
            !roundFieldFast(parts, decimals, field))
            return false;
        const std::uint64_t units = field.digits;
        if (units == kSevenDigits) {
            rounded = {1, k + 1};
            return true;
        }
        if (units > kSevenDigits) {
            ++k;
        } else if (units < kSixDigits) {
            --k;
        } else if (units == kSixDigits) {
            FieldDigits finer;
            if (!roundFieldFast(parts, decimals + 1, finer)) return false;
            rounded = finer.digits >= kSevenDigits ? RoundedDigits{1, k}
                                                   : RoundedDigits{finer.digits, k - 7};
            return true;
        } else {
            rounded = {units, -decimals};
            return true;
        }
    }
    return false;
}

char* writeCopy(char* out, const char* from, int count) {
    for (int i = 0; i < count; ++i) *out++ = from[i];
    return out;
}

char* writeZeros(char* out, int count) {
    for (int i = 0; i < count; ++i) *out++ = '0';
    return out;
}

// Fixed form: 288, 1000000, 12.345, .0001234 (never a "0" before the point).
char* writeFixedForm(char* out, const SevenDigits& seven) {
    if (seven.exponent >= 0) {
        out = writeCopy(out, seven.digits, seven.count);
        return writeZeros(out, seven.exponent);
    }
    if (seven.pointPosition > 0) {
        out = writeCopy(out, seven.digits, seven.pointPosition);
        *out++ = '.';
        return writeCopy(out, seven.digits + seven.pointPosition,
                         seven.count - seven.pointPosition);
    }
    *out++ = '.';
    out = writeZeros(out, -seven.pointPosition);
    return writeCopy(out, seven.digits, seven.count);
}

// Fixed or exponent form of the seven-digit rounding.
char* writeSevenDigits(char* out, const SevenDigits& seven) {
    if (seven.exponent > 7 || seven.exponent < -7 || seven.pointPosition > 7) {
        return writeExponentForm(out, seven.digits, seven.count, seven.pointPosition);
    }
    return writeFixedForm(out, seven);
}

}  // namespace

char* writePlainMagnitude(char* out, const SixteenDigits& value) {
    if (value.digits == 0) {
        *out++ = '0';
        return out;
    }
    return writeSevenDigits(out, sevenDigits(value));
}

char* writeExponentMagnitude(char* out, const SixteenDigits& value) {
    if (value.digits == 0) {
        *out++ = '0';
        return out;
    }
    const SevenDigits seven = sevenDigits(value);
    return writeExponentForm(out, seven.digits, seven.count, seven.pointPosition);
}

char* writePlainText(char* out, std::int16_t value) {
    *out++ = value < 0 ? '-' : ' ';
    // Widened first: -32768 has no 16-bit magnitude.
    const int magnitude = value < 0 ? -int{value} : int{value};
    const int count = countDigits(magnitude == 0 ? 1u : static_cast<unsigned>(magnitude));
    writeDigits(out, static_cast<std::uint64_t>(magnitude), count);
    return out + count;
}

char* writePlainText(char* out, float value) {
    const SingleParts parts = splitSingle(value);
    RoundedDigits rounded;
    if (!parts.zero && sevenDigitsFast(parts, rounded)) {
        *out++ = parts.negative ? '-' : ' ';
        return writeSevenDigits(out, sevenDigitsOf(rounded));
    }
    const SixteenDigits digits = sixteenDigits(parts);
    *out++ = digits.negative ? '-' : ' ';
    return writePlainMagnitude(out, digits);
}

char* writeBarePlainUnits(char* out, std::uint32_t units, int places, bool negative) {
    if (negative) *out++ = '-';
    if (units == 0) {
        *out++ = '0';
        return out;
    }
    // Seven digits at most, and a point within them or just before: the
    // fixed form, as the single's text takes.
    return writeFixedForm(out, sevenDigitsOf(RoundedDigits{units, -places}));
}

char* writePrintItem(char* out, std::int16_t value) {
    out = writePlainText(out, value);
    *out++ = ' ';
    return out;
}

char* writePrintItem(char* out, float value) {
    out = writePlainText(out, value);
    *out++ = ' ';
    return out;
}

std::string plainText(std::int16_t value) {
    char text[kMaxNumberText];
    return std::string(text, writePlainText(text, value));
}

std::string plainText(float value) {
    char text[kMaxNumberText];
    return std::string(text, writePlainText(text, value));
}

std::string printItem(std::int16_t value) {
    char text[kMaxNumberText];
    return std::string(text, writePrintItem(text, value));
}

std::string printItem(float value) {
    char text[kMaxNumberText];
    return std::string(text, writePrintItem(text, value));
}

}  // namespace keldran
