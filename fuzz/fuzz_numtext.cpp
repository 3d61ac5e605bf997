// Any 32-bit pattern through the plain text, the item form and every template
// of the program, plus one template built from the input, each checked
// against texts recomputed here from the single's exact decimal expansion;
// and the templates' fixed-point rounding against the rounding of the cut.
// The expansion is done with a plain base-10^9 big integer of this file's own,
// so it shares nothing with the library's fast or exact digit paths.
//
// Input: 4 bytes of a single (little-endian), 2 bytes of a 16-bit integer,
// then an optional template: places before and after the point, literal
// lengths and literal bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/SampleLines.h"
#include "dataset/SampleScaling.h"
#include "numtext/FieldRounding.h"
#include "numtext/NumberText.h"
#include "numtext/SingleDecimal.h"

using namespace keldran;

namespace {

[[noreturn]] void fail(const char* what, const std::string& got, const std::string& want,
                       std::uint32_t bits) {
    std::fprintf(stderr, "%s of %08X: got [%s], want [%s]\n", what, bits, got.c_str(),
                 want.c_str());
    std::abort();
}

void check(bool ok, const char* what, std::uint32_t bits) {
    if (!ok) fail(what, "", "", bits);
}

// ---- The exact decimal expansion of significand x 2^e ----

struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros; "0" for zero
    int exponent = 0;    // value = digits x 10^exponent
};

void multiply(std::vector<std::uint32_t>& limbs, std::uint32_t by) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
        const std::uint64_t v = std::uint64_t{limb} * by + carry;
        limb = static_cast<std::uint32_t>(v % 1000000000u);
        carry = v / 1000000000u;
    }
    while (carry != 0) {
        limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
        carry /= 1000000000u;
    }
}

std::string toDigits(const std::vector<std::uint32_t>& limbs) {
    std::string text = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        char part[10];
        std::snprintf(part, sizeof part, "%09u", limbs[i]);
        text += part;
    }
    return text;
}

Decimal exactDecimal(std::uint32_t bits) {
    Decimal d;
    const int field = static_cast<int>((bits >> 23) & 0xFF);
    if (field == 0) {  // zero, negative zero, subnormal: +0
        d.digits = "0";
        return d;
    }
    d.negative = (bits >> 31) != 0;
    const std::uint32_t significand = (bits & 0x7FFFFF) | 0x800000;
    const int e2 = field - 150;  // the all-ones field stands for 2^128 x (1 + f)
    std::vector<std::uint32_t> limbs{significand % 1000000000u};
    if (significand >= 1000000000u) limbs.push_back(significand / 1000000000u);
    if (e2 >= 0) {
        for (int i = 0; i < e2; ++i) multiply(limbs, 2);
    } else {
        for (int i = 0; i < -e2; ++i) multiply(limbs, 5);  // x 5^k / 10^k
        d.exponent = e2;
    }
    d.digits = toDigits(limbs);
    return d;
}

void dropTrailingZeros(Decimal& d) {
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    if (d.digits == "0") d.exponent = 0;
}

// Adds one unit in the last place of a digit string ("" counts as 0).
std::string increment(std::string digits) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) return "1" + digits;
    ++digits[i];
    return digits;
}

// Keeps `keep` digits, half up on the first dropped one; trailing zeros dropped.
Decimal roundTo(Decimal d, int keep) {
    const int n = static_cast<int>(d.digits.size());
    if (d.digits == "0" || n <= keep) {
        dropTrailingZeros(d);
        return d;
    }
    const bool up = d.digits[keep] >= '5';
    std::string kept = d.digits.substr(0, keep);
    d.exponent += n - keep;
    if (up) kept = increment(kept);
    d.digits = kept.empty() ? "0" : kept;
    dropTrailingZeros(d);
    return d;
}

// The sixteen-digit cut, then trailing zeros dropped: the digits D and E.
Decimal decimalDigits(std::uint32_t bits) {
    return roundTo(exactDecimal(bits), 16);
}

// ---- The texts, from D and E ----

std::string plainMagnitude(const Decimal& value) {
    if (value.digits == "0") return "0";
    const Decimal d = roundTo(value, 7);
    const int n = static_cast<int>(d.digits.size());
    const int p = d.exponent + n;
    if (d.exponent > 7 || d.exponent < -7 || p > 7) {
        std::string text(1, d.digits[0]);
        if (n > 1) text += "." + d.digits.substr(1);
        const int e = p - 1;
        char tail[8];
        std::snprintf(tail, sizeof tail, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        return text + tail;
    }
    if (d.exponent >= 0) return d.digits + std::string(d.exponent, '0');
    if (p > 0) return d.digits.substr(0, p) + "." + d.digits.substr(p);
    return "." + std::string(-p, '0') + d.digits;
}

std::string expectedPlain(std::uint32_t bits) {
    const Decimal d = decimalDigits(bits);
    return (d.negative ? "-" : " ") + plainMagnitude(d);
}

// The exponent form that a field far too narrow falls back on (the library's
// own choice, where the rules leave it open): "%", the sign, seven digits.
std::string exponentMagnitude(const Decimal& value) {
    if (value.digits == "0") return "0";
    const Decimal d = roundTo(value, 7);
    const int n = static_cast<int>(d.digits.size());
    std::string text(1, d.digits[0]);
    if (n > 1) text += "." + d.digits.substr(1);
    const int e = d.exponent + n - 1;
    char tail[8];
    std::snprintf(tail, sizeof tail, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return text + tail;
}

std::string expectedField(std::uint32_t bits, int places, int decimals, bool hasPoint) {
    const Decimal value = decimalDigits(bits);
    const bool negative = value.negative;
    Decimal r = value;
    int p = 0;
    if (value.digits != "0") {
        const int keep = value.exponent + static_cast<int>(value.digits.size()) + decimals;
        if (keep >= 0) {
            r = roundTo(value, keep);
        } else {
            r.digits = "0";
            r.exponent = 0;
        }
    }
    if (r.digits != "0") p = r.exponent + static_cast<int>(r.digits.size());
    const int width = std::max(p, 0) + (negative ? 1 : 0);

    std::string text;
    bool zeroBeforePoint = false;
    if (width <= places) {
        int blanks = places - width;
        if (blanks >= 1 && p <= 0) {
            --blanks;
            zeroBeforePoint = true;
        }
        text.append(blanks, ' ');
    } else if (width - places <= 4) {
        text += '%';
    } else {
        return std::string("%") + (negative ? "-" : "") + exponentMagnitude(value);
    }
    if (negative) text += '-';
    if (p > 0) {
        for (int i = 0; i < p; ++i)
            text += i < static_cast<int>(r.digits.size()) ? r.digits[i] : '0';
    } else if (zeroBeforePoint) {
        text += '0';
    }
    if (hasPoint) {
        text += '.';
        std::string decimalsText;
        if (p < 0) decimalsText.append(std::min(-p, decimals), '0');
        if (r.digits != "0" && static_cast<int>(r.digits.size()) > std::max(p, 0))
            decimalsText += r.digits.substr(std::max(p, 0));
        check(static_cast<int>(decimalsText.size()) <= decimals, "reference decimals", bits);
        decimalsText.append(decimals - decimalsText.size(), '0');
        text += decimalsText;
    }
    return text;
}

// ---- Checks against the library ----

// A buffer of exactly kMaxNumberText bytes on the heap, so that writing one
// byte past the promised bound is an AddressSanitizer report.
struct Buffer {
    std::unique_ptr<char[]> bytes{new char[kMaxNumberText]};
    std::string text(const char* end) const {
        const std::size_t length = static_cast<std::size_t>(end - bytes.get());
        if (length > kMaxNumberText) std::abort();
        return std::string(bytes.get(), length);
    }
};

void checkDigits(float value, std::uint32_t bits) {
    const Decimal ref = roundTo(exactDecimal(bits), 16);
    // The library keeps sixteen digits with trailing zeros; spread ref out so.
    SixteenDigits want;
    if (ref.digits != "0") {
        want.negative = ref.negative;
        want.digits = std::stoull(ref.digits + std::string(16 - ref.digits.size(), '0'));
        want.exponent = ref.exponent - static_cast<int>(16 - ref.digits.size());
    }
    const SingleParts parts = splitSingle(value);
    SixteenDigits fast;
    if (sixteenDigitsFast(parts, fast)) check(fast == want, "fast digits", bits);
    check(sixteenDigitsExact(parts) == want, "exact digits", bits);
    check(sixteenDigits(value) == want, "digits", bits);
}

// The fixed-point rounding of the templates, wherever it settles a value,
// against the rounding of the exact cut, at every number of decimals.
void checkFieldRounding(float value, std::uint32_t bits) {
    const SingleParts parts = splitSingle(value);
    const SixteenDigits exact = sixteenDigitsExact(parts);
    for (int decimals = 0; decimals <= NumTemplate::kMaxPlaces; ++decimals) {
        FieldDigits fast;
        if (roundFieldFast(parts, decimals, fast))
            check(fast == roundFieldExact(exact, decimals), "fast field rounding", bits);
    }
}

void checkPlain(float value, std::uint32_t bits) {
    const std::string want = expectedPlain(bits);
    const std::string got = plainText(value);
    if (got != want) fail("plainText", got, want, bits);
    if (printItem(value) != want + " ") fail("printItem", printItem(value), want + " ", bits);
    Buffer buffer;
    if (buffer.text(writePlainText(buffer.bytes.get(), value)) != want)
        fail("writePlainText", "", want, bits);
    if (buffer.text(writePrintItem(buffer.bytes.get(), value)) != want + " ")
        fail("writePrintItem", "", want, bits);
}

void checkTemplate(float value, std::uint32_t bits, const NumTemplate& tmpl) {
    const std::string want =
        std::string(tmpl.literalBefore, tmpl.literalBeforeLength) +
        expectedField(bits, tmpl.integerPlaces, tmpl.decimalPlaces, tmpl.hasPoint) +
        std::string(tmpl.literalAfter, tmpl.literalAfterLength);
    Buffer buffer;
    const std::string written = buffer.text(writeTemplateText(buffer.bytes.get(), value, tmpl));
    if (written != want) fail("writeTemplateText", written, want, bits);
    if (templateText(value, tmpl) != want)
        fail("templateText", templateText(value, tmpl), want, bits);
}

void checkInteger(std::int16_t value) {
    const int v = value;
    const std::string want = (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v);
    const auto bits = static_cast<std::uint32_t>(static_cast<std::uint16_t>(value));
    if (plainText(value) != want) fail("plainText(int)", plainText(value), want, bits);
    if (printItem(value) != want + " ") fail("printItem(int)", printItem(value), want, bits);
    Buffer buffer;
    if (buffer.text(writePrintItem(buffer.bytes.get(), value)) != want + " ")
        fail("writePrintItem(int)", "", want, bits);
}

// A template from the input: a literal without "#" (and not ending in "."),
// the field, a literal without "#". It must read back as built.
void checkBuiltTemplate(float value, std::uint32_t bits, const std::uint8_t* data,
                        std::size_t size) {
    if (size < 4) return;
    const int places = 1 + data[0] % NumTemplate::kMaxPlaces;
    const bool hasPoint = (data[1] & 0x80) != 0 || data[1] % 17 != 0;
    const int decimals = hasPoint ? data[1] % 17 : 0;
    std::size_t beforeLength = data[2] % (NumTemplate::kMaxLiteral + 1);
    std::size_t afterLength = data[3] % (NumTemplate::kMaxLiteral + 1);
    data += 4;
    size -= 4;
    auto literal = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length && i < size; ++i) {
            const char c = static_cast<char>(data[i]);
            text += c == '#' ? ' ' : c;
        }
        const std::size_t used = std::min(length, size);
        data += used;
        size -= used;
        return text;
    };
    std::string before = literal(beforeLength);
    if (!before.empty() && before.back() == '.') before.back() = ' ';
    const std::string after = literal(afterLength);
    std::string text = before + std::string(places, '#');
    if (hasPoint) text += "." + std::string(decimals, '#');
    // A literal after a field without a point must not start with ".#".
    if (!hasPoint && !after.empty() && after[0] == '.') return;
    text += after;

    const NumTemplate tmpl = parseTemplate(text);
    check(tmpl.integerPlaces == places && tmpl.decimalPlaces == decimals &&
              tmpl.hasPoint == hasPoint &&
              std::string_view(tmpl.literalBefore, tmpl.literalBeforeLength) == before &&
              std::string_view(tmpl.literalAfter, tmpl.literalAfterLength) == after,
          "parseTemplate", bits);
    checkTemplate(value, bits, tmpl);
}

// The file's columns: layout 1's through their built-in templates against
// the same reference, layout 2's from their units against the plain text of
// the rounded single.
void checkColumns(float value, std::uint32_t bits) {
    const LayoutWriters& comma = writersOf(Layout::comma);
    const NumTemplate* templates[] = {&kFileTimeTemplate, &kFileTemperatureTemplate,
                                      &kFileLengthTemplate};
    Buffer buffer;
    for (int c = 0; c < comma.columnCount; ++c) {
        const NumTemplate& tmpl = *templates[c];
        const std::string want =
            expectedField(bits, tmpl.integerPlaces, tmpl.decimalPlaces, tmpl.hasPoint);
        const std::string written = buffer.text(comma.columns[c].write(buffer.bytes.get(), value));
        if (written != want) fail("layout 1 column", written, want, bits);
    }
    const LayoutWriters& tab = writersOf(Layout::tab);
    const float rounded[] = {roundedTemperature(value), roundedLength(value)};
    for (int c = 0; c < tab.columnCount; ++c) {
        std::string want = buffer.text(writePlainText(buffer.bytes.get(), rounded[c]));
        if (!want.empty() && want[0] == ' ') want.erase(0, 1);
        const std::string written = buffer.text(tab.columns[c].write(buffer.bytes.get(), value));
        if (written != want) fail("layout 2 column", written, want, bits);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[6] = {};
    std::memcpy(head, data, std::min<std::size_t>(size, 6));
    const std::uint32_t bits = std::uint32_t{head[0]} | std::uint32_t{head[1]} << 8 |
                               std::uint32_t{head[2]} << 16 | std::uint32_t{head[3]} << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);

    checkDigits(value, bits);
    checkFieldRounding(value, bits);
    checkPlain(value, bits);
    for (const NumTemplate* tmpl :
         {&kFileTimeTemplate, &kFileTemperatureTemplate, &kFileLengthTemplate, &kEchoTimeTemplate,
          &kEchoTemperatureTemplate, &kEchoLengthTemplate})
        checkTemplate(value, bits, *tmpl);
    checkColumns(value, bits);
    checkInteger(static_cast<std::int16_t>(head[4] | head[5] << 8));
    if (size > 6) checkBuiltTemplate(value, bits, data + 6, size - 6);

    // The template reader on the raw bytes: a reasoned refusal or a template.
    if (size > 6) {
        try {
            const NumTemplate tmpl =
                parseTemplate(std::string_view(reinterpret_cast<const char*>(data + 6), size - 6));
            Buffer buffer;
            buffer.text(writeTemplateText(buffer.bytes.get(), value, tmpl));
        } catch (const std::invalid_argument&) {
        }
    }
    return 0;
}
