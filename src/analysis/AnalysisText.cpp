/*
 * Turns one data set's finished analysis into a block of text lines, each a padded label and a
 * value. analysisText sets the order of the lines and takes each value from a helper; the helpers
 * return fragments, and line() adds label and newline. The code only converts units and rounds. A
 * missing number becomes a placeholder and an error is appended to its line, so a partly failed
 * analysis still prints what it has.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "analysis/AnalysisReport.h"

namespace keldran::analysis {

namespace {

constexpr const char* kNone = "--";

// printf into a string: the block's few numbers have fixed decimals.
template <class... Args>
std::string formatted(const char* format, Args... args) {
    // snprintf cuts the text at 95 characters, so names and errors of unknown length are joined as
    // strings outside this buffer. The arguments pass through C varargs, hence c_str() for a
    // string.
    char text[96];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string orNone(const std::optional<double>& value, const char* format) {
    return value ? formatted(format, *value) : kNone;
}

// A line break inside a name or an error would split its line, so control bytes become '?'. The
// cast to unsigned keeps bytes from 0x80 up, such as those of UTF-8 text, from counting as
// negative and being replaced.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

// Without a precision, to_chars writes the fewest characters that read back as the same double. It
// adds no terminating zero, hence the string built from two pointers.
std::string shortest(double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string line(const std::string& label, const std::string& value) {
    return formatted("%-13s", label.c_str()) + value + "\n";
}

std::string rangeText(const TemperatureRange& range) {
    return formatted("%.2f K to ", range.fromK) + formatted("%.2f K", range.toK);
}

std::string withError(std::string text, const std::string& error) {
    return error.empty() ? text : text + "; error: " + printable(error);
}

// Takes 1/K and gives the bare number; callers add the unit, so that a missing value shows without
// one.
std::string ppm(const std::optional<double>& perK) {
    return perK ? significantFigures(*perK * 1e6, 3) : kNone;
}

// "23.1 +/- 0.15 ppm/K", or without the uncertainty when it is unknown.
std::string coefficientText(const std::optional<double>& perK, const std::optional<double>& u) {
    if (!perK) return kNone;
    std::string text = ppm(perK);
    if (u) text += " +/- " + significantFigures(*u * 1e6, 2);
    return text + " ppm/K";
}

std::string segmentText(const Segment& s, const std::optional<int>& analysed) {
    std::string text = formatted("%-8s ", segmentKindName(s.kind)) + rangeText({s.fromK, s.toK}) +
                       ", " + shortest(s.fromS) + " s to " + shortest(s.toS) + " s, " +
                       std::to_string(s.end - s.begin) + " samples";
    if (analysed && *analysed == s.index) text += ", analysed";
    return text;
}

std::string secantEnds(const CteResult& cte) {
    if (!cte.secantFromUsed || !cte.secantToUsed) return "";
    return " (ends from " + formatted("%.2f-", cte.secantFromUsed->fromK) +
           formatted("%.2f K", cte.secantFromUsed->toK) + " and " +
           formatted("%.2f-", cte.secantToUsed->fromK) +
           formatted("%.2f K", cte.secantToUsed->toK) + ")";
}

// The label is the span of the samples used, which may be narrower than the
// range asked.
std::string cteText(const CteResult& cte) {
    std::string text = rangeText(cte.used ? *cte.used : cte.range) + ": fit " +
                       coefficientText(cte.fitPerK, cte.fitPerKU) + ", r2 " +
                       orNone(cte.r2, "%.5f") + ", rms " + orNone(cte.residualRmsUm, "%.3g um") +
                       ", " + std::to_string(cte.samples) + " samples; secant " +
                       (cte.secantPerK ? ppm(cte.secantPerK) + " ppm/K" : kNone) + secantEnds(cte);
    return withError(std::move(text), cte.error);
}

std::string alphaText(double slopeBelow, double slopeAbove, const std::optional<double>& lengthUm) {
    std::string text;
    if (lengthUm)
        text += "; alpha " + significantFigures(slopeBelow / *lengthUm * 1e6, 3) + " below, " +
                significantFigures(slopeAbove / *lengthUm * 1e6, 3) + " above ppm/K";
    return text + "; slopes " + formatted("%.5g", slopeBelow) + " below, " +
           formatted("%.5g", slopeAbove) + " above um/K";
}

std::string tangentsText(const TgResult& tg, const std::optional<double>& lengthUm) {
    // tgK decides whether there is a result. Whoever sets it must also set tgC, both ranges and
    // both slopes, which are read below without a test; only tgKU may be absent.
    if (!tg.tgK) return withError("tangents", tg.error);
    std::string text = formatted("%.2f K", *tg.tgK);
    if (tg.tgKU) text += " +/- " + significantFigures(*tg.tgKU, 2) + " K";
    text += formatted(" (%.2f C, tangents ", *tg.tgC) + rangeText(*tg.below) + " and " +
            rangeText(*tg.above) + ")";
    text += alphaText(*tg.slopeBelowUmPerK, *tg.slopeAboveUmPerK, lengthUm);
    return withError(std::move(text), tg.error);
}

std::string transitionText(const Transition& t, const std::optional<double>& lengthUm) {
    return formatted("%.2f K", t.tgK) + formatted(" (%.2f C, auto over ", t.tgC) +
           rangeText({t.below.fromK, t.above.toK}) + ")" +
           alphaText(t.slopeBelowUmPerK, t.slopeAboveUmPerK, lengthUm);
}

std::string tgLines(const TgResult& tg, const std::optional<double>& lengthUm) {
    if (tg.method == TgMethod::tangents) return line("Tg", tangentsText(tg, lengthUm));
    // Here the error is printed only when there is no transition; otherwise each transition gets a
    // line of its own.
    if (tg.transitions.empty()) return line("Tg", withError("auto", tg.error));
    std::string text;
    for (const Transition& t : tg.transitions) text += line("Tg", transitionText(t, lengthUm));
    return text;
}

}  // namespace

std::string significantFigures(double value, int digits) {
    if (!std::isfinite(value)) return kNone;
    // log10(0) is minus infinity, which has no int value, so 0 is given exponent 0 and prints as
    // 0.00 with three digits.
    const int exponent =
        value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
    int decimals = digits - 1 - exponent;
    // Rounding may carry into the next power of ten: 9.996 is "10.0".
    const double scale = std::pow(10.0, decimals);
    if (std::fabs(std::round(value * scale) / scale) >= std::pow(10.0, exponent + 1)) --decimals;
    // Negative decimals mean rounding left of the point: 12345 with 3 digits has exponent 4, so
    // decimals is -2, the unit 100 and the text 12300.
    if (decimals < 0) {
        const double unit = std::pow(10.0, -decimals);
        value = std::round(value / unit) * unit;
        decimals = 0;
    }
    // The largest double has 309 digits before the point; with a sign, the point and at most 40
    // decimals it still fits.
    char text[400];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                             std::min(decimals, 40))
                   .ptr;
    return std::string(text, end);
}

std::string analysisText(const DataSetAnalysis& analysis) {
    std::string text = line("dataset", printable(analysis.dataset));
    text += line("sample name", printable(analysis.sampleName));
    text += line("samples", std::to_string(analysis.samples));
    text += line("L0", analysis.initialLengthUm ? shortest(*analysis.initialLengthUm) + " um"
                                                : "none (give --length for a CTE)");
    text += line("temperature", analysis.span ? rangeText(*analysis.span) : kNone);
    for (const Segment& s : analysis.segments)
        text += line("segment " + std::to_string(s.index), segmentText(s, analysis.segment));
    if (!analysis.segment && !analysis.segments.empty() && analysis.runError.empty())
        text += line("analysed", "all segments");
    if (analysis.blank) text += line("blank", printable(*analysis.blank));
    if (!analysis.runError.empty()) text += line("error", printable(analysis.runError));
    for (const CteResult& cte : analysis.cte) text += line("CTE", cteText(cte));
    if (analysis.tg) text += tgLines(*analysis.tg, analysis.initialLengthUm);
    return text;
}

}  // namespace keldran::analysis
