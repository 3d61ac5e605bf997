#include <algorithm>
#include <string>

#include "numtext/DecimalDigits.h"
#include "numtext/NumberText.h"
#include "numtext/PlainRule.h"

namespace keldran {

namespace {

// A value wider than its field by up to this many positions is written in
// full after a "%"; beyond that it goes into exponent form.
constexpr int kMaxOverflowPositions = 4;

// The value rounded to the field's last decimal place.
struct FieldDigits {
    std::uint64_t digits;  // 0 for a value that shows as zero
    int count;
    int pointPosition;  // digits before the point; 0 for zero
};

FieldDigits roundForField(const SixteenDigits& value, int decimals) {
    constexpr FieldDigits kZero{0, 1, 0};
    if (value.digits == 0) return kZero;
    const int keep = value.exponent + 16 + decimals;
    if (keep < 0) return kZero;  // below a tenth of the last place
    const RoundedDigits rounded = roundToDigits(value.digits, value.exponent, keep);
    if (rounded.digits == 0) return kZero;
    const int count = countDigits(rounded.digits);
    return {rounded.digits, count, rounded.exponent + count};
}

char* writeRepeated(char* out, char c, int count) {
    for (int i = 0; i < count; ++i) *out++ = c;
    return out;
}

char* writeLiteral(char* out, const char* literal, int length) {
    for (int i = 0; i < length; ++i) *out++ = literal[i];
    return out;
}

// Exactly `decimals` places after the point: zeros up to the first digit,
// the digits after the point, zeros to fill.
char* writeDecimals(char* out, const char* digits, const FieldDigits& field, int decimals) {
    int written = 0;
    if (field.pointPosition < 0) {
        written = std::min(-field.pointPosition, decimals);
        out = writeRepeated(out, '0', written);
    }
    for (int i = std::max(field.pointPosition, 0); i < field.count && written < decimals; ++i) {
        *out++ = digits[i];
        ++written;
    }
    return writeRepeated(out, '0', decimals - written);
}

char* writeField(char* out, const SixteenDigits& value, const NumTemplate& tmpl) {
    const FieldDigits field = roundForField(value, tmpl.decimalPlaces);
    const bool negative = value.negative;  // also when it rounds to zero: -0.00
    const int needed = std::max(field.pointPosition, 0) + (negative ? 1 : 0);
    const int excess = needed - tmpl.integerPlaces;

    if (excess > kMaxOverflowPositions) {
        // Far too wide: "%", the sign, and the value's seven-digit exponent
        // form, as in its plain text (1.234568E+07); no decimals follow.
        *out++ = '%';
        if (negative) *out++ = '-';
        return writeExponentMagnitude(out, value);
    }

    bool zeroBeforePoint = false;
    if (excess <= 0) {
        int blanks = -excess;
        if (blanks >= 1 && field.pointPosition <= 0) {
            --blanks;
            zeroBeforePoint = true;
        }
        out = writeRepeated(out, ' ', blanks);
    } else {
        *out++ = '%';
    }
    if (negative) *out++ = '-';

    char digits[20];
    writeDigits(digits, field.digits, field.count);
    if (field.pointPosition > 0) {
        const int fromDigits = std::min(field.pointPosition, field.count);
        out = writeLiteral(out, digits, fromDigits);
        out = writeRepeated(out, '0', field.pointPosition - fromDigits);
    } else if (zeroBeforePoint) {
        *out++ = '0';
    }
    if (tmpl.hasPoint) {
        *out++ = '.';
        out = writeDecimals(out, digits, field, tmpl.decimalPlaces);
    }
    return out;
}

}  // namespace

char* writeTemplateText(char* out, float value, const NumTemplate& tmpl) {
    out = writeLiteral(out, tmpl.literalBefore, tmpl.literalBeforeLength);
    out = writeField(out, sixteenDigits(value), tmpl);
    return writeLiteral(out, tmpl.literalAfter, tmpl.literalAfterLength);
}

std::string templateText(float value, const NumTemplate& tmpl) {
    char text[kMaxNumberText];
    return std::string(text, writeTemplateText(text, value, tmpl));
}

std::string templateText(float value, std::string_view tmpl) {
    return templateText(value, parseTemplate(tmpl));
}

}  // namespace keldran
