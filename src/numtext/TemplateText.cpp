/*
 * Writes a value through a template: the literal before, the field, the literal after. Both string
 * forms end in writeTemplateText, which runs the inline path of the header; what that declines
 * comes to writeFieldOfParts. There fixed-point rounding is tried first, and writeFieldExact takes
 * the values it cannot settle or that are far too wide. The writers return the new end, check no
 * bounds and add no terminator, so the caller's buffer must be large enough.
 */
#include <algorithm>
#include <string>

#include "numtext/DecimalDigits.h"
#include "numtext/FieldRounding.h"
#include "numtext/NumberText.h"
#include "numtext/PlainRule.h"
#include "numtext/TemplateField.h"

namespace keldran {

namespace fieldtext {

namespace {

char* writeRepeated(char* out, char c, int count) {
    for (int i = 0; i < count; ++i) *out++ = c;
    return out;
}

// Exactly `decimals` places after the point: zeros up to the first digit,
// the digits after the point, zeros to fill.
char* writeDecimals(char* out, const char* digits, const FieldDigits& field, int decimals) {
    int written = 0;
    if (field.pointPosition < 0) {
        // The minimum keeps the zeros within the field: pointPosition -2 gives "00" and one digit
        // at three decimals, but just "0" at one.
        written = std::min(-field.pointPosition, decimals);
        out = writeRepeated(out, '0', written);
    }
    for (int i = std::max(field.pointPosition, 0); i < field.count && written < decimals; ++i) {
        *out++ = digits[i];
        ++written;
    }
    return writeRepeated(out, '0', decimals - written);
}

}  // namespace

char* writeFittingField(char* out, const FieldDigits& field, bool negative, int excess,
                        const NumTemplate& tmpl) {
    bool zeroBeforePoint = false;
    if (excess <= 0) {
        // A "0" before the point takes the place of one blank, so the width stays: 0.5 in three
        // integer places has excess -3 and gets two blanks and "0". With no blank left it starts
        // at the point.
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
        // The value can have fewer digits than places before the point; zeros fill the rest.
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

char* writeFieldExact(char* out, const SingleParts& parts, const NumTemplate& tmpl) {
    const SixteenDigits value = sixteenDigits(parts);
    const FieldDigits field = roundFieldExact(value, tmpl.decimalPlaces);
    const bool negative = value.negative;  // also when it rounds to zero: -0.00
    const int excess = excessOf(field, negative, tmpl);
    // With three integer places, 1234567 has excess 4 and is written in full; 12345678 has 5 and
    // becomes %1.234568E+07.
    if (excess > kMaxOverflowPositions) {
        // Far too wide: "%", the sign, and the value's seven-digit exponent
        // form, as in its plain text (1.234568E+07); no decimals follow.
        *out++ = '%';
        if (negative) *out++ = '-';
        return writeExponentMagnitude(out, value);
    }
    return writeFittingField(out, field, negative, excess, tmpl);
}

char* writeFieldOfParts(char* out, const SingleParts& parts, const NumTemplate& tmpl) {
    FieldDigits field;
    if (roundFieldFast(parts, tmpl.decimalPlaces, field)) {
        const int excess = excessOf(field, parts.negative, tmpl);
        if (excess <= 0) return writeUnitsInField(out, field.digits, parts.negative, tmpl);
        if (excess <= kMaxOverflowPositions)
            return writeFittingField(out, field, parts.negative, excess, tmpl);
    }
    // A settled value that is far too wide also lands here, since the exponent form is made from
    // the sixteen digits.
    return writeFieldExact(out, parts, tmpl);
}

}  // namespace fieldtext

char* writeTemplateText(char* out, float value, const NumTemplate& tmpl) {
    return fieldtext::writeTemplateTextInline(out, value, tmpl);
}

std::string templateText(float value, const NumTemplate& tmpl) {
    char text[kMaxNumberText];
    return std::string(text, writeTemplateText(text, value, tmpl));
}

std::string templateText(float value, std::string_view tmpl) {
    return templateText(value, parseTemplate(tmpl));
}

}  // namespace keldran
