/*
 * Corrects specimen lengths in place by the blank's length at the same temperature, one analysed
 * segment at a time. For each, subtractBlank finds the blank's counterpart, sorts it into a curve,
 * checks that the curve covers the specimen's temperatures and only then changes samples. It stops
 * at the first segment it cannot handle, and segments before that one are already corrected by
 * then.
 */
#include "analysis/BlankSubtraction.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "analysis/CurveReadings.h"

namespace keldran::analysis {

namespace {

// The blank's temperatures may fall short of the specimen's by their noise.
constexpr double kCoverSlackK = 0.5;

// Counts from 1: with heating 1, cooling 2 and heating 3, segment 3 has order 2.
int orderOfKind(std::span<const Segment> segments, const Segment& segment) {
    int order = 0;
    for (const Segment& s : segments)
        if (s.kind == segment.kind && s.index <= segment.index) ++order;
    return order;
}

std::optional<Segment> segmentOfOrder(std::span<const Segment> segments, SegmentKind kind,
                                      int order) {
    // The order drops only on a segment of the right kind, because && skips the decrement for the
    // others.
    for (const Segment& s : segments)
        if (s.kind == kind && --order == 0) return s;
    return std::nullopt;
}

std::string ordinal(int n) {
    // 11 to 13 take "th" in every hundred, so the last two digits are tested first: 21st, but
    // 111th.
    const int tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : n % 10 == 1              ? "st"
                         : n % 10 == 2              ? "nd"
                         : n % 10 == 3              ? "rd"
                                                    : "th";
    return std::to_string(n) + suffix;
}

std::string spanText(double fromK, double toK) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f K to %.2f K", fromK, toK);
    return text;
}

// The blank's length at `kelvin`: its line over 1 K either side, or between
// its two nearest samples where that holds too few.
double blankLengthAt(const SortedCurve& blank, double kelvin) {
    // The narrow window comes first to keep the reading local; the one four times as wide serves
    // sparse stretches. A line needs at least two samples.
    for (double half : {kLocalHalfWidthK, 4 * kLocalHalfWidthK}) {
        const SortedCurve::Window w = blank.fit(kelvin - half, kelvin + half);
        if (w.samples >= 2 && w.level) return *w.level;
    }
    return *blank.fit(blank.lowestK(), blank.highestK()).level;
}

}  // namespace

std::string subtractBlank(std::vector<SamplePoint>& samples, std::span<const Segment> segments,
                          std::span<const Segment> analysed, std::span<const SamplePoint> blank,
                          const std::string& blankName) {
    const std::vector<Segment> blankSegments = findSegments(blank);
    for (const Segment& segment : analysed) {
        const int order = orderOfKind(segments, segment);
        const std::optional<Segment> paired = segmentOfOrder(blankSegments, segment.kind, order);
        const std::string kind = segmentKindName(segment.kind);
        if (!paired)
            return "the blank " + blankName + " has no " + ordinal(order) + " " + kind + " segment";
        const SortedCurve curve(blank.subspan(paired->begin, paired->end - paired->begin));
        double lowest = samples[segment.begin].temperatureK, highest = lowest;
        for (std::size_t i = segment.begin; i < segment.end; ++i) {
            lowest = std::min<double>(lowest, samples[i].temperatureK);
            highest = std::max<double>(highest, samples[i].temperatureK);
        }
        // With a blank from 300 K to 500 K, a specimen that starts at 299.6 K passes and one that
        // starts at 299.4 K does not.
        if (lowest < curve.lowestK() - kCoverSlackK || highest > curve.highestK() + kCoverSlackK)
            return "the blank " + blankName + " covers " +
                   spanText(curve.lowestK(), curve.highestK()) + ", not " +
                   spanText(lowest, highest) + " of the " + kind + " segment";
        // The subtraction is not repeatable: a second call, or analysed segments that share
        // samples, would take the blank off twice.
        for (std::size_t i = segment.begin; i < segment.end; ++i)
            samples[i].lengthUm = static_cast<float>(samples[i].lengthUm -
                                                     blankLengthAt(curve, samples[i].temperatureK));
    }
    return {};
}

}  // namespace keldran::analysis
