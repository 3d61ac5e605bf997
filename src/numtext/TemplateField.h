#pragma once

// The usual path of a template's text, inline: a column that writes through
// one template known when compiling (writeTemplateTextOf) gets that path
// fitted to it, and writeTemplateText takes the very same steps for any
// template. Values the fixed-point way declines, and fields that overflow,
// go to the exact way in TemplateText.cpp.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "numtext/DecimalDigits.h"
#include "numtext/FieldRounding.h"
#include "numtext/NumberText.h"
#include "numtext/SingleDecimal.h"

namespace keldran {

namespace fieldtext {

// A value wider than its field by up to this many positions is written in
// full after a "%"; beyond that it goes into exponent form.
inline constexpr int kMaxOverflowPositions = 4;

[[gnu::always_inline]] inline char* writeLiteral(char* out, const char* literal, int length) {
    for (int i = 0; i < length; ++i) *out++ = literal[i];
    return out;
}

// Positions the value needs beyond the field's integer places.
[[gnu::always_inline]] inline int excessOf(const FieldDigits& field, bool negative, const NumTemplate& tmpl) {
    const int needed = std::max(field.pointPosition, 0) + (negative ? 1 : 0);
    return needed - tmpl.integerPlaces;
}

// units / 10^decimals, by constants for the templates' usual decimals: a
// division by a variable costs more than the rest of the field.
[[gnu::always_inline]] inline std::uint64_t wholeUnits(std::uint64_t units, int decimals) {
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

// Writes the digits of value (at least 1) to end at `end`, two at a time;
// returns where they begin.
[[gnu::always_inline]] inline char* writeDigitsBefore(char* end, std::uint64_t value) {
    while (value >= 100) {
        const std::uint64_t pair = value % 100;
        value /= 100;
        end -= 2;
        std::memcpy(end, &kDigitPairs[2 * pair], 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, &kDigitPairs[2 * value], 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// A field that fits, from its value in units of the last place, across the
// field's fixed width: blanks, then from the right the decimals, the point,
// the digits before it (or a "0" where a blank is left) and the sign.
[[gnu::always_inline]] inline char* writeUnitsInField(char* out, std::uint64_t units,
                                                      bool negative, const NumTemplate& tmpl) {
    const int decimals = tmpl.decimalPlaces;
    if (decimals < 0 || decimals > NumTemplate::kMaxPlaces) __builtin_unreachable();
    const int width = tmpl.integerPlaces + (tmpl.hasPoint ? 1 : 0) + decimals;
    char* const end = out + width;
    std::memset(out, ' ', static_cast<std::size_t>(width));
    char* at = end;
    const std::uint64_t whole = wholeUnits(units, decimals);
    at -= decimals;
    writeDigits(at, units - whole * kPowersOfTen[decimals], decimals);
    if (tmpl.hasPoint) *--at = '.';
    if (whole > 0)
        at = writeDigitsBefore(at, whole);
    else if (at - out > (negative ? 1 : 0))
        *--at = '0';
    if (negative) at[-1] = '-';
    return end;
}

// Whether a value of `units` of the last place fits the field with its sign:
// the digits before the point, whole = units / 10^d, take at most I - sign
// places, so units < 10^(I - sign + d). The short way's units are below
// 10^13, so every field of 13 places or more takes them.
[[gnu::always_inline]] inline bool fitsField(std::uint64_t units, bool negative,
                                             const NumTemplate& tmpl) {
    const int places = tmpl.integerPlaces - (negative ? 1 : 0) + tmpl.decimalPlaces;
    static_assert(kMaxFastUnits <= kPowersOfTen[13]);
    return places >= 13 || units < kPowersOfTen[places];
}

// The sign, the digits before the point and the decimals, in a field that
// fits or overflows by at most kMaxOverflowPositions.
char* writeFittingField(char* out, const FieldDigits& field, bool negative, int excess,
                        const NumTemplate& tmpl);
// The field by way of the sixteen-digit cut, which every value can take.
char* writeFieldExact(char* out, const SingleParts& parts, const NumTemplate& tmpl);

// The field of any value: the fixed-point rounding where it settles the
// value, else the exact way; fitting, overflowing or far too wide.
char* writeFieldOfParts(char* out, const SingleParts& parts, const NumTemplate& tmpl);

// The short fixed-point way for a value that fits, inline; the rest through
// writeFieldOfParts, which takes the very same steps for it.
[[gnu::always_inline]] inline char* writeField(char* out, float value, const NumTemplate& tmpl) {
    const SingleParts parts = splitSingle(value);
    const int e = parts.binaryExponent;
    FieldDigits field;
    if (tmpl.decimalPlaces <= kMaxShortDecimals &&
        (parts.zero ||
         (e < 0 && e >= -kMaxShortHalvings &&
          roundShort(parts.significand * kPowersOfTen[tmpl.decimalPlaces], -e,
                     tmpl.decimalPlaces, field))) &&
        fitsField(field.digits, parts.negative, tmpl))
        return writeUnitsInField(out, field.digits, parts.negative, tmpl);
    return writeFieldOfParts(out, parts, tmpl);
}

[[gnu::always_inline]] inline char* writeTemplateTextInline(char* out, float value, const NumTemplate& tmpl) {
    out = writeLiteral(out, tmpl.literalBefore, tmpl.literalBeforeLength);
    out = writeField(out, value, tmpl);
    return writeLiteral(out, tmpl.literalAfter, tmpl.literalAfterLength);
}

}  // namespace fieldtext

// writeTemplateText(out, value, Template), with the template's places and
// literals constants of the code.
template <const NumTemplate& Template>
[[gnu::always_inline]] inline char* writeTemplateTextOf(char* out, float value) {
    return fieldtext::writeTemplateTextInline(out, value, Template);
}

// The text of a value of exactly `units` in the template's last place, not
// negative and fitting the field (units < 10^(I + d)): what
// writeTemplateTextOf writes for that value, with no single to take apart.
template <const NumTemplate& Template>
[[gnu::always_inline]] inline char* writeTemplateUnitsOf(char* out, std::uint64_t units) {
    out = fieldtext::writeLiteral(out, Template.literalBefore, Template.literalBeforeLength);
    out = fieldtext::writeUnitsInField(out, units, false, Template);
    return fieldtext::writeLiteral(out, Template.literalAfter, Template.literalAfterLength);
}

}  // namespace keldran
