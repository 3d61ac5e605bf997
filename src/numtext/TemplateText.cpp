#include <algorithm>
#include <string>

#include "numtext/DecimalDigits.h"
#include "numtext/FieldRounding.h"
#include "numtext/NumberText.h"
#include "numtext/PlainRule.h"

namespace keldran {

namespace {

// A value wider than its field by up to this many positions is written in
// full after a "%"; beyond that it goes into exponent form.
constexpr int kMaxOverflowPositions = 4;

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

// The sign, the digits before the point and the decimals, in a field that
// fits or overflows by at most kMaxOverflowPositions.
char* writeFittingField(char* out, const FieldDigits& field, bool negative, int excess,
                        const NumTemplate& tmpl) {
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

// Positions the value needs beyond the field's integer places.
int excessOf(const FieldDigits& field, bool negative, const NumTemplate& tmpl) {
    const int needed = std::max(field.pointPosition, 0) + (negative ? 1 : 0);
    return needed - tmpl.integerPlaces;
}

// The field by way of the sixteen-digit cut, which every value can take.
char* writeFieldExact(char* out, const SingleParts& parts, const NumTemplate& tmpl) {
    const SixteenDigits value = sixteenDigits(parts);
    const FieldDigits field = roundFieldExact(value, tmpl.decimalPlaces);
    const bool negative = value.negative;  // also when it rounds to zero: -0.00
    const int excess = excessOf(field, negative, tmpl);
    if (excess > kMaxOverflowPositions) {
        // Far too wide: "%", the sign, and the value's seven-digit exponent
        // form, as in its plain text (1.234568E+07); no decimals follow.
        *out++ = '%';
        if (negative) *out++ = '-';
        return writeExponentMagnitude(out, value);
    }
    return writeFittingField(out, field, negative, excess, tmpl);
}

// units / 10^decimals, by constants for the templates' usual decimals: a
// division by a variable costs more than the rest of the field.
std::uint64_t wholeUnits(std::uint64_t units, int decimals) {
    switch (decimals) {
        case 0:
            return units;
        case 1:
            return units / 10;
        case 2:
            return units / 100;
        case 3:
            return units / 1000;
        default:
            return units / kPowersOfTen[decimals];
    }
}

// A field that fits, from its value in units of the last place, right to
// left across the field's fixed width: the decimals, the point, the digits
// before it (or a "0" where a blank is left), the sign, blanks.
char* writeUnitsInField(char* out, std::uint64_t units, bool negative, const NumTemplate& tmpl) {
    const int decimals = tmpl.decimalPlaces;
    char* const end = out + tmpl.integerPlaces + (tmpl.hasPoint ? 1 : 0) + decimals;
    char* at = end;
    const std::uint64_t whole = wholeUnits(units, decimals);
    at -= decimals;
    writeDigits(at, units - whole * kPowersOfTen[decimals], decimals);
    if (tmpl.hasPoint) *--at = '.';
    if (whole > 0) {
        const int count = countDigits(whole);
        at -= count;
        writeDigits(at, whole, count);
    } else if (at - out > (negative ? 1 : 0)) {
        *--at = '0';
    }
    if (negative) *--at = '-';
    while (at > out) *--at = ' ';
    return end;
}

// The fixed-point rounding where it settles the value and the value fits.
char* writeField(char* out, float value, const NumTemplate& tmpl) {
    const SingleParts parts = splitSingle(value);
    FieldDigits field;
    if (roundFieldFast(parts, tmpl.decimalPlaces, field)) {
        const int excess = excessOf(field, parts.negative, tmpl);
        if (excess <= 0) return writeUnitsInField(out, field.digits, parts.negative, tmpl);
        if (excess <= kMaxOverflowPositions)
            return writeFittingField(out, field, parts.negative, excess, tmpl);
    }
    return writeFieldExact(out, parts, tmpl);
}

}  // namespace

char* writeTemplateText(char* out, float value, const NumTemplate& tmpl) {
    out = writeLiteral(out, tmpl.literalBefore, tmpl.literalBeforeLength);
    out = writeField(out, value, tmpl);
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
