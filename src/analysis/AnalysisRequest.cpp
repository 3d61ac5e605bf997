/*
 * Turns the text of the command-line options into a checked AnalysisRequest, or into one message
 * that says what is wrong. Numbers are read as exact decimals, shifted from Celsius to kelvin in
 * integers where needed, and rounded to a double once at the end. Small parsers build on each
 * other: a Tg choice is two ranges, a range is two temperatures, and a temperature is a decimal
 * with an optional unit. Each passes the first failure up, and the outermost step puts the
 * option's name in front.
 */
#include "analysis/AnalysisRequest.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "dataset/SampleScaling.h"

namespace keldran::analysis {

namespace {

// Fifteen digits keep every sum below in a 64-bit integer and every value
// exact in a double's precision.
constexpr int kMaxDigits = 15;

// The argument for a message: printable ASCII as it is, anything else as "?".
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out + "\"";
}

// A decimal as mantissa x 10^-scale.
struct Decimal {
    // "310.15" is mantissa 31015 with scale 2.
    int64_t mantissa = 0;
    int scale = 0;
};

// Accepts one leading "-", digits and at most one point, so "5." and ".5" are numbers but "+5",
// "1e3" and " 5" are not. "-12.50" gives mantissa -1250 and scale 2, keeping the final zero.
std::optional<Decimal> parseDecimal(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    Decimal d;
    int digits = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            // Leading zeros count as digits too. Testing before the multiplication keeps the
            // mantissa below 10^15.
            if (++digits > kMaxDigits) return std::nullopt;
            d.mantissa = d.mantissa * 10 + (c - '0');
            if (point) ++d.scale;
        } else {
            return std::nullopt;
        }
    }
    // Catches the empty text, "-" and ".", which get through the loop without an error.
    if (digits == 0) return std::nullopt;
    if (negative) d.mantissa = -d.mantissa;
    return d;
}

// The nearest double to the exact decimal.
double toDouble(const Decimal& d) {
    // from_chars rounds once, from text such as "31015e-2". Dividing by a power of ten in floating
    // point could round a second time.
    std::string text = std::to_string(d.mantissa) + "e-" + std::to_string(d.scale);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Adds 273.15 in decimal, at the finer of the two scales.
Decimal celsiusToKelvin(Decimal c) {
    // The offset is in hundredths, so the number needs at least two decimals first: "25" becomes
    // 2500, and adding 27315 gives 29815, or 298.15 K.
    while (c.scale < 2) {
        c.mantissa *= 10;
        ++c.scale;
    }
    int64_t offset = kZeroCelsiusHundredthsK;
    // Scales the offset up to a finer input. At the largest scale, 15, it is about 2.7 x 10^17,
    // which still fits in 64 bits.
    for (int s = 2; s < c.scale; ++s) offset *= 10;
    c.mantissa += offset;
    return c;
}

template <class T>
Parsed<T> failure(std::string reason) {
    return Parsed<T>{std::nullopt, std::move(reason)};
}

}  // namespace

Parsed<double> parseTemperature(std::string_view text) {
    std::string_view number = text;
    bool celsius = false;
    if (!number.empty()) {
        char last = number.back();
        celsius = last == 'C' || last == 'c';
        // A bare number counts as kelvin. Only one unit letter is removed, so "20CK" fails as a
        // decimal.
        if (celsius || last == 'K' || last == 'k') number.remove_suffix(1);
    }
    std::optional<Decimal> d = parseDecimal(number);
    if (!d)
        return failure<double>(quoted(text) +
                               " is not a temperature (a number in kelvin, or with C for degrees "
                               "Celsius, at most 15 digits)");
    if (celsius) d = celsiusToKelvin(*d);
    // Tested after the conversion, because a negative Celsius value can be valid: "-10C" is 263.15
    // K, "-273.15C" is exactly 0 and passes, and "-300C" is -26.85 K and fails.
    if (d->mantissa < 0) return failure<double>(quoted(text) + " is below absolute zero");
    return Parsed<double>{toDouble(*d), {}};
}

Parsed<TemperatureRange> parseRange(std::string_view text) {
    size_t colon = text.find(':');
    // Exactly one colon is allowed.
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
        return failure<TemperatureRange>(quoted(text) + " is not a range A:B");
    // Each end carries its own unit, so "20C:350" runs from 293.15 K to 350 K.
    Parsed<double> from = parseTemperature(text.substr(0, colon));
    if (!from) return failure<TemperatureRange>(from.error);
    Parsed<double> to = parseTemperature(text.substr(colon + 1));
    if (!to) return failure<TemperatureRange>(to.error);
    // Equal ends are refused as well, so an accepted range has a width above zero.
    if (!(*from.value < *to.value))
        return failure<TemperatureRange>("the range " + quoted(text) +
                                         " needs its first temperature below its second");
    return Parsed<TemperatureRange>{TemperatureRange{*from.value, *to.value}, {}};
}

Parsed<TgChoice> parseTg(std::string_view text) {
    // Matched exactly, so "Auto" falls through and is refused for having no comma.
    if (text == "auto") return Parsed<TgChoice>{TgChoice{TgMethod::automatic, {}, {}}, {}};
    size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return failure<TgChoice>(quoted(text) + " is neither two ranges A1:A2,B1:B2 nor auto");
    Parsed<TemperatureRange> below = parseRange(text.substr(0, comma));
    if (!below) return failure<TgChoice>(below.error);
    Parsed<TemperatureRange> above = parseRange(text.substr(comma + 1));
    if (!above) return failure<TgChoice>(above.error);
    return Parsed<TgChoice>{TgChoice{TgMethod::tangents, *below.value, *above.value}, {}};
}

namespace {

// A positive decimal number of micrometres.
Parsed<double> parseLength(std::string_view text) {
    std::optional<Decimal> d = parseDecimal(text);
    // Zero is refused along with negatives, because expansion coefficients are divided by this
    // length.
    if (!d || d->mantissa <= 0)
        return failure<double>(quoted(text) + " is not a positive number of micrometres");
    return Parsed<double>{toDouble(*d), {}};
}

}  // namespace

Parsed<SegmentChoice> parseSegment(std::string_view text) {
    // A default SegmentChoice stands for heating.
    if (text == "heating") return Parsed<SegmentChoice>{SegmentChoice{}, {}};
    if (text == "cooling")
        return Parsed<SegmentChoice>{SegmentChoice{SegmentPick::firstCooling, 0}, {}};
    if (text == "all") return Parsed<SegmentChoice>{SegmentChoice{SegmentPick::all, 0}, {}};
    std::optional<Decimal> d = parseDecimal(text);
    // The scale test refuses "2.0", but "2." has scale 0 and needs the search for a point. The
    // upper limit keeps the cast to int below in range.
    if (!d || d->scale != 0 || d->mantissa < 1 || d->mantissa > 1000000 ||
        text.find('.') != std::string_view::npos)
        return failure<SegmentChoice>(quoted(text) +
                                      " is not heating, cooling, all or a segment's number");
    return Parsed<SegmentChoice>{SegmentChoice{SegmentPick::number, static_cast<int>(d->mantissa)},
                                 {}};
}

namespace {

// A decimal number at least 0 (or above 0 when `positive`).
std::optional<double> parseAmount(std::string_view text, bool positive) {
    // No unit letter is accepted here, unlike in parseTemperature.
    std::optional<Decimal> d = parseDecimal(text);
    if (!d || d->mantissa < 0 || (positive && d->mantissa == 0)) return std::nullopt;
    return toDouble(*d);
}

// Returns the message on failure and nullopt on success. The request may be partly filled when a
// message comes back, so the caller must drop it.
std::optional<std::string> readAlphaOptions(const AnalysisOptionTexts& options,
                                            AnalysisRequest& request) {
    request.alpha = options.alpha;
    // An option that would have no effect is an error instead of being ignored. If both are given,
    // the message names --window.
    if (!options.alpha && (options.window || options.reference))
        return std::string(options.window ? "--window" : "--reference") +
               " is used only by --alpha";
    if (options.window) {
        std::optional<double> window = parseAmount(*options.window, true);
        if (!window)
            return "--window: " + quoted(*options.window) + " is not a positive number of kelvin";
        request.alphaWindowK = *window;
    }
    if (options.reference) {
        Parsed<double> reference = parseTemperature(*options.reference);
        if (!reference) return "--reference: " + reference.error;
        request.referenceK = *reference.value;
    }
    return std::nullopt;
}

// Follows the same convention as readAlphaOptions: nullopt means success, and an option that was
// not given leaves the request's default in place.
std::optional<std::string> readRunOptions(const AnalysisOptionTexts& options,
                                          AnalysisRequest& request) {
    if (options.segment) {
        Parsed<SegmentChoice> segment = parseSegment(*options.segment);
        if (!segment) return "--segment: " + segment.error;
        request.segment = *segment.value;
    }
    if (options.skip) {
        std::optional<double> skip = parseAmount(*options.skip, false);
        if (!skip) return "--skip: " + quoted(*options.skip) + " is not a number of seconds";
        request.skipSeconds = *skip;
    }
    if (options.blank) {
        // Only an empty name is refused here; the name is not looked up.
        if (options.blank->empty()) return std::string("--blank: no data set named");
        request.blank = *options.blank;
    }
    return std::nullopt;
}

}  // namespace

Parsed<AnalysisRequest> parseRequest(const AnalysisOptionTexts& options) {
    AnalysisRequest request;
    for (const std::string& text : options.cte) {
        Parsed<TemperatureRange> range = parseRange(text);
        if (!range) return failure<AnalysisRequest>("--cte: " + range.error);
        request.cte.push_back(*range.value);
    }
    // An explicit --tg always wins. The automatic Tg is implied only when neither --cte nor
    // --alpha asks for something else, so a request with just --length still gets one.
    if (options.tg) {
        Parsed<TgChoice> tg = parseTg(*options.tg);
        if (!tg) return failure<AnalysisRequest>("--tg: " + tg.error);
        request.tg = *tg.value;
    } else if (request.cte.empty() && !options.alpha) {
        request.tg.method = TgMethod::automatic;
    }
    if (options.range) {
        // Must come after the Tg method is settled, so that --range works with the implied
        // automatic Tg as well as with "--tg auto". With --cte and no --tg it is refused.
        if (request.tg.method != TgMethod::automatic)
            return failure<AnalysisRequest>("--range is used only by the automatic Tg");
        Parsed<TemperatureRange> range = parseRange(*options.range);
        if (!range) return failure<AnalysisRequest>("--range: " + range.error);
        request.autoRange = *range.value;
    }
    if (options.length) {
        Parsed<double> length = parseLength(*options.length);
        if (!length) return failure<AnalysisRequest>("--length: " + length.error);
        request.initialLengthUm = *length.value;
    }
    if (std::optional<std::string> error = readRunOptions(options, request))
        return failure<AnalysisRequest>(*error);
    if (std::optional<std::string> error = readAlphaOptions(options, request))
        return failure<AnalysisRequest>(*error);
    return Parsed<AnalysisRequest>{std::move(request), {}};
}

double initialLengthUm(const AnalysisRequest& request, int headerInitialLengthUm) {
    // A length from --length takes precedence over the header's whole micrometres.
    return request.initialLengthUm.value_or(static_cast<double>(headerInitialLengthUm));
}

}  // namespace keldran::analysis
