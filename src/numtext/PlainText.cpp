#include <string>

#include "numtext/DecimalDigits.h"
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

SevenDigits sevenDigits(const SixteenDigits& value) {
    const RoundedDigits rounded = dropTrailingZeros(roundToDigits(value.digits, value.exponent, 7));
    SevenDigits seven;
    seven.count = countDigits(rounded.digits);
    seven.exponent = rounded.exponent;
    seven.pointPosition = rounded.exponent + seven.count;
    writeDigits(seven.digits, rounded.digits, seven.count);
    return seven;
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

}  // namespace

char* writePlainMagnitude(char* out, const SixteenDigits& value) {
    if (value.digits == 0) {
        *out++ = '0';
        return out;
    }
    const SevenDigits seven = sevenDigits(value);
    if (seven.exponent > 7 || seven.exponent < -7 || seven.pointPosition > 7) {
        return writeExponentForm(out, seven.digits, seven.count, seven.pointPosition);
    }
    return writeFixedForm(out, seven);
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
    const SixteenDigits digits = sixteenDigits(value);
    *out++ = digits.negative ? '-' : ' ';
    return writePlainMagnitude(out, digits);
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
