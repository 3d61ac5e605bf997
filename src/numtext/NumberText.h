#pragma once

// Text of 16-bit integers and singles: the plain form, the item form (plain
// text and one blank) and the form through a "#" template such as "####.##".
//
// The digits of a single come from its exact value, cut to sixteen significant
// digits and then rounded half up (never to even), so printf-style formatting
// cannot stand in for any of this.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace keldran {

// A numeric field of I "#" before an optional "." and d "#" after it, with
// literal characters before and after the field.
struct NumTemplate {
    static constexpr int kMaxPlaces = 16;  // for I and for d
    static constexpr int kMaxLiteral = 8;  // for each literal run

    int integerPlaces = 1;  // I
    int decimalPlaces = 0;  // d
    bool hasPoint = false;
    char literalBefore[kMaxLiteral] = {};
    int literalBeforeLength = 0;
    char literalAfter[kMaxLiteral] = {};
    int literalAfterLength = 0;

    friend constexpr bool operator==(const NumTemplate&, const NumTemplate&) = default;
};

// The most any write* call below puts into the buffer. A template writes at
// most 8 literal bytes, "%", 20 places before the point (I + 4 overflow
// positions, sign included), ".", 16 decimals and 8 literal bytes: 54 bytes.
// Plain text takes at most 13 ("-1.234568E+38"), integers 6, items one more.
inline constexpr std::size_t kMaxNumberText = 64;

// Reads a template. The field starts at the first "#"; what comes before it
// and after it is literal text. Throws std::invalid_argument for a template
// without a field, with a second field, or beyond the limits of NumTemplate.
constexpr NumTemplate parseTemplate(std::string_view text) {
    NumTemplate parsed{};
    const std::size_t fieldStart = text.find('#');
    if (fieldStart == std::string_view::npos) {
        throw std::invalid_argument("number template has no # field");
    }
    if (fieldStart > 0 && text[fieldStart - 1] == '.') {
        throw std::invalid_argument("number template needs a # before its point");
    }
    if (fieldStart > static_cast<std::size_t>(NumTemplate::kMaxLiteral)) {
        throw std::invalid_argument("number template has too long a literal before its field");
    }
    for (std::size_t i = 0; i < fieldStart; ++i) parsed.literalBefore[i] = text[i];
    parsed.literalBeforeLength = static_cast<int>(fieldStart);

    std::size_t pos = fieldStart;
    while (pos < text.size() && text[pos] == '#') ++pos;
    parsed.integerPlaces = static_cast<int>(pos - fieldStart);
    if (pos < text.size() && text[pos] == '.') {
        parsed.hasPoint = true;
        const std::size_t decimalsStart = ++pos;
        while (pos < text.size() && text[pos] == '#') ++pos;
        parsed.decimalPlaces = static_cast<int>(pos - decimalsStart);
    }
    if (parsed.integerPlaces > NumTemplate::kMaxPlaces ||
        parsed.decimalPlaces > NumTemplate::kMaxPlaces) {
        throw std::invalid_argument("number template has too many places");
    }

    const std::string_view after = text.substr(pos);
    if (after.find('#') != std::string_view::npos) {
        throw std::invalid_argument("number template has more than one field");
    }
    if (after.size() > static_cast<std::size_t>(NumTemplate::kMaxLiteral)) {
        throw std::invalid_argument("number template has too long a literal after its field");
    }
    for (std::size_t i = 0; i < after.size(); ++i) parsed.literalAfter[i] = after[i];
    parsed.literalAfterLength = static_cast<int>(after.size());
    return parsed;
}

// Sign position (blank or "-") and the digits: 0 gives " 0", -32768 "-32768".
std::string plainText(std::int16_t value);
// Sign position and seven significant digits, in fixed or exponent form:
// 0.5 gives " .5", 12345678 " 1.234568E+07". Zero, negative zero and
// subnormals give " 0"; an all-ones exponent counts as 2^128 x (1 + fraction).
std::string plainText(float value);
// The plain text and one blank: the form of a number within a screen line.
std::string printItem(std::int16_t value);
std::string printItem(float value);
// The value through the template: 0.5 through "####.##" gives "   0.50";
// a value too wide for the field gets a leading "%".
std::string templateText(float value, const NumTemplate& tmpl);
std::string templateText(float value, std::string_view tmpl);

// The same texts written into a caller's buffer of at least kMaxNumberText
// bytes, without allocating; each returns the end of what it wrote.
char* writePlainText(char* out, std::int16_t value);
char* writePlainText(char* out, float value);
char* writePrintItem(char* out, std::int16_t value);
char* writePrintItem(char* out, float value);
char* writeTemplateText(char* out, float value, const NumTemplate& tmpl);

// The plain text of -units / 10^places (negative) or units / 10^places, for
// units below 10^7, without the sign position when that is a blank: what
// writePlainText shows of the single nearest to it (7984 units at 3 places:
// "7.984"; 5 at 3: ".005"; 1200 at 2: "12").
char* writeBarePlainUnits(char* out, std::uint32_t units, int places, bool negative);

}  // namespace keldran
