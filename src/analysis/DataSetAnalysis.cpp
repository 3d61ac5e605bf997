/*
 * Computes expansion coefficients and a glass transition for one data set. analyseDataSet first
 * lets selectSamples cut the skipped start, find the segments, pick among them and subtract the
 * blank; the readings work on what that leaves in analysis.analysed. Each temperature range asked
 * then gets an entry from expansionOver, and tgByTangents or tgByBreak gives the transition.
 * Problems are kept as text, in runError for the run as a whole and in an error per entry, so one
 * failed entry leaves the others standing.
 */
#include "analysis/DataSetAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "analysis/BlankSubtraction.h"
#include "analysis/BreakFit.h"
#include "analysis/CurveReadings.h"
#include "dataset/SampleScaling.h"

namespace keldran::analysis {

namespace {

// What a tangent needs: enough samples over enough of the curve.
constexpr std::size_t kTangentSamples = 10;
constexpr double kTangentSpanK = 2;
// Tangents closer than this share of the larger slope meet nowhere useful.
constexpr double kTangentSlopesDiffer = 0.05;

std::string kelvinText(double kelvin) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f K", kelvin);
    return text;
}

std::string rangeWords(const TemperatureRange& range) {
    return kelvinText(range.fromK) + " to " + kelvinText(range.toK);
}

void addError(std::string& errors, const std::string& reason) {
    if (!errors.empty()) errors += "; ";
    errors += reason;
}

// Meant for a fit whose slope is empty: the two texts mirror fitLine's two early returns, so a new
// way for fitLine to give up needs a text here as well.
std::string fitFailure(const LineFit& fit, const TemperatureRange& range) {
    if (fit.samples < 2) return "fewer than 2 samples from " + rangeWords(range);
    return "every sample from " + rangeWords(range) + " is at one temperature";
}

std::optional<TemperatureRange> temperatureSpan(std::span<const SamplePoint> samples) {
    if (samples.empty()) return std::nullopt;
    auto [coldest, hottest] = std::minmax_element(
        samples.begin(), samples.end(),
        [](const SamplePoint& a, const SamplePoint& b) { return a.temperatureK < b.temperatureK; });
    return TemperatureRange{coldest->temperatureK, hottest->temperatureK};
}

// The secant's ends, each from its own local line.
void secantOver(const SortedCurve& curve, double lengthUm, CteResult& result) {
    const TemperatureRange& range = result.range;
    const LocalLength from = localLength(curve, range.fromK);
    const LocalLength to = localLength(curve, range.toK);
    // Both ends are checked before giving up, so a secant can report two reasons. The 5 in the
    // text is kLocalSamples and has to change with it.
    for (const auto& [end, kelvin] : {std::pair{&from, range.fromK}, std::pair{&to, range.toK}})
        if (!end->lengthUm)
            addError(result.error, "secant: " + std::to_string(end->samples) +
                                       " samples within 1 K of " + kelvinText(kelvin) +
                                       ", fewer than 5");
    if (from.lengthUm) result.secantFromUsed = from.used;
    if (to.lengthUm) result.secantToUsed = to.used;
    // With L0 10000 um and dL going from 5 to 15 um between 300 and 400 K, the secant is 10 /
    // (10000 * 100) = 1e-5 per kelvin.
    if (from.lengthUm && to.lengthUm && lengthUm > 0)
        result.secantPerK =
            (*to.lengthUm - *from.lengthUm) / (lengthUm * (range.toK - range.fromK));
}

CteResult expansionOver(std::span<const SamplePoint> samples, const SortedCurve& curve,
                        double lengthUm, const TemperatureRange& range) {
    CteResult result;
    result.range = range;
    // The line and its quality are copied whether or not L0 is known; the length is needed for the
    // values per kelvin, so without it there is still a fit to draw.
    const LineFit fit = fitLine(samples, range);
    result.samples = fit.samples;
    result.used = fit.used;
    result.r2 = fit.r2;
    result.residualRmsUm = fit.residualRmsUm;
    result.fitSlopeUmPerK = fit.slope;
    result.fitInterceptUm = fit.intercept;
    const bool lengthKnown = lengthUm > 0;
    if (!lengthKnown) addError(result.error, "no initial length: give --length");
    if (!fit.slope) addError(result.error, "fit: " + fitFailure(fit, range));
    if (fit.slope && lengthKnown) result.fitPerK = *fit.slope / lengthUm;
    if (fit.slopeError && lengthKnown) result.fitPerKU = *fit.slopeError / lengthUm;
    secantOver(curve, lengthUm, result);
    return result;
}

// The checks of one tangent's range: inside the data, enough samples over
// enough of the curve.
void checkTangentRange(const char* side, const TemperatureRange& range, const LineFit& fit,
                       const std::optional<TemperatureRange>& data, std::string& error) {
    const std::string name = std::string(side) + ": ";
    // A range may touch the data's limits but not pass them. This check and the next return at
    // once, as the counts below would just repeat the same trouble.
    if (!data || range.fromK < data->fromK || range.toK > data->toK) {
        addError(error, name + rangeWords(range) + " is not inside the data" +
                            (data ? " (" + rangeWords(*data) + ")" : std::string()));
        return;
    }
    if (!fit.slope) {
        addError(error, name + fitFailure(fit, range));
        return;
    }
    if (fit.samples < kTangentSamples)
        addError(error, name + std::to_string(fit.samples) + " samples from " + rangeWords(range) +
                            ", fewer than 10");
    if (fit.used->toK - fit.used->fromK < kTangentSpanK)
        addError(error, name + "the samples from " + rangeWords(range) + " span less than 2 K");
}

// The meeting temperature's standard uncertainty: each line's uncertainty
// there, over the difference of the slopes.
double tangentsUncertainty(const LineFit& below, const LineFit& above, double tgK) {
    // The variances of the two fits add, as for independent errors. Variances 0.01 and 0.03 give
    // 0.2 um; with slopes 0.05 and 0.15 um/K that is 0.2 / 0.1 = 2 K. Nearly equal slopes would
    // make the result blow up, which the caller's 5% test prevents.
    const double variance = below.varianceAt(tgK) + above.varianceAt(tgK);
    return std::sqrt(variance) / std::fabs(*below.slope - *above.slope);
}

// Crosses the lines fitted to the two chosen ranges. Slopes, intercepts and counts are stored
// before any check, so a refused result still shows what was fitted; tgK is set at the end, once
// the checks have passed.
TgResult tgByTangents(std::span<const SamplePoint> samples, const TgChoice& choice) {
    TgResult result;
    result.method = TgMethod::tangents;
    result.below = choice.below;
    result.above = choice.above;
    const LineFit below = fitLine(samples, choice.below);
    const LineFit above = fitLine(samples, choice.above);
    result.slopeBelowUmPerK = below.slope;
    result.slopeAboveUmPerK = above.slope;
    result.interceptBelowUm = below.intercept;
    result.interceptAboveUm = above.intercept;
    result.r2Below = below.r2;
    result.r2Above = above.r2;
    result.samplesBelow = below.samples;
    result.samplesAbove = above.samples;
    const std::optional<TemperatureRange> data = temperatureSpan(samples);
    if (choice.below.toK > choice.above.fromK)
        addError(result.error, "the below range " + rangeWords(choice.below) +
                                   " does not lie wholly under the above range " +
                                   rangeWords(choice.above));
    checkTangentRange("below", choice.below, below, data, result.error);
    checkTangentRange("above", choice.above, above, data, result.error);
    if (!result.error.empty() || !below.slope || !above.slope) return result;
    const double larger = std::max(std::fabs(*below.slope), std::fabs(*above.slope));
    // Relative to the steeper slope: 1.00 and 1.04 differ by 0.04 / 1.04 = 3.8% and are refused.
    // Two flat lines would divide by zero, so they count as a difference of 0 and are refused too.
    const double differ = larger > 0 ? std::fabs(*below.slope - *above.slope) / larger : 0;
    if (differ < kTangentSlopesDiffer) {
        char text[96];
        std::snprintf(text, sizeof text, "the slopes differ by %.1f%%, less than 5%%",
                      100 * differ);
        result.error = text;
        return result;
    }
    const std::optional<double> tg =
        meetingTemperature(*below.slope, *below.intercept, *above.slope, *above.intercept);
    if (!tg) {
        result.error = "the tangents are parallel";
        return result;
    }
    // The meeting has to lie within the data but need not lie between the two ranges. `data` holds
    // a value here, because checkTangentRange reports an error without it.
    if (*tg < data->fromK || *tg > data->toK) {
        result.error = "the tangents meet at " + kelvinText(*tg) + ", outside the data (" +
                       rangeWords(*data) + ")";
        return result;
    }
    result.tgK = tg;
    result.tgC = *tg - kZeroCelsiusK;
    result.tgKU = tangentsUncertainty(below, above, *tg);
    return result;
}

// 1 - SSres/SStot of the two-line fit's residuals on one side of the break.
std::optional<double> sideR2(std::span<const CurvePoint> points, const BreakFit& fit, bool below) {
    double sumL = 0;
    std::size_t n = 0;
    for (const CurvePoint& p : points)
        if ((p.t <= fit.breakK) == below) {
            sumL += p.l;
            ++n;
        }
    if (n < 2) return std::nullopt;
    const double mean = sumL / static_cast<double>(n);
    const double slope = below ? fit.slopeBelow : fit.slopeAbove;
    double residual = 0, total = 0;
    for (const CurvePoint& p : points)
        if ((p.t <= fit.breakK) == below) {
            // Both lines pass through levelAtBreak, so a side's line need not be the best one for
            // its samples alone, and the result can fall below 0.
            const double e = p.l - (fit.levelAtBreak + slope * (p.t - fit.breakK));
            residual += e * e;
            total += (p.l - mean) * (p.l - mean);
        }
    return total > 0 ? 1.0 - residual / total : 1.0;
}

Transition transitionOf(const BreakFit& fit, std::span<const CurvePoint> points) {
    Transition t;
    t.tgK = fit.breakK;
    // Subtracted in hundredths of a kelvin and divided last, which keeps the two decimals: 37315
    // less 27315 is 10000, or 100 degrees.
    t.tgC = static_cast<double>(fit.breakHundredthsK - kZeroCelsiusHundredthsK) / 100;
    t.below = {fit.lowestK, fit.breakK};
    t.above = {fit.breakK, fit.highestK};
    t.slopeBelowUmPerK = fit.slopeBelow;
    t.slopeAboveUmPerK = fit.slopeAbove;
    t.interceptBelowUm = fit.levelAtBreak - fit.slopeBelow * fit.breakK;
    t.interceptAboveUm = fit.levelAtBreak - fit.slopeAbove * fit.breakK;
    t.samplesBelow = fit.samplesBelow;
    t.samplesAbove = fit.samplesAbove;
    // `points` may reach past this fit when there are several transitions, so r2 is taken over the
    // fit's own stretch.
    const auto inFit = [&](const CurvePoint& p) {
        return fit.lowestK <= p.t && p.t <= fit.highestK;
    };
    std::vector<CurvePoint> fitted;
    std::copy_if(points.begin(), points.end(), std::back_inserter(fitted), inFit);
    t.r2Below = sideR2(fitted, fit, true);
    t.r2Above = sideR2(fitted, fit, false);
    return t;
}

TgResult tgByBreak(std::span<const SamplePoint> samples,
                   const std::optional<TemperatureRange>& range) {
    TgResult result;
    result.method = TgMethod::automatic;
    const std::vector<CurvePoint> points = sortedPoints(samples, range);
    const TransitionSearch search = findTransitions(points);
    for (const BreakFit& fit : search.transitions)
        result.transitions.push_back(transitionOf(fit, points));
    if (result.transitions.empty()) {
        result.error = "no transition found: " + search.reason;
        return result;
    }
    // The first transition also fills the plain fields, so a reader who wants one Tg need not look
    // at the list. tgKU stays empty on this path.
    const Transition& first = result.transitions.front();
    result.below = first.below;
    result.above = first.above;
    result.tgK = first.tgK;
    result.tgC = first.tgC;
    result.slopeBelowUmPerK = first.slopeBelowUmPerK;
    result.slopeAboveUmPerK = first.slopeAboveUmPerK;
    result.interceptBelowUm = first.interceptBelowUm;
    result.interceptAboveUm = first.interceptAboveUm;
    result.r2Below = first.r2Below;
    result.r2Above = first.r2Above;
    result.samplesBelow = first.samplesBelow;
    result.samplesAbove = first.samplesAbove;
    return result;
}

// The samples after the skipped start.
std::span<const SamplePoint> afterSkip(std::span<const SamplePoint> samples, double seconds) {
    // Time counts from the first sample, not from zero, and the scan stops at the first sample
    // that reaches `seconds`: skipping 60 with samples at 0, 30, 60 and 90 leaves the last two. If
    // none reaches it, the result is empty. The returned span views the caller's samples.
    if (samples.empty() || !(seconds > 0)) return samples;
    const double start = samples.front().timeSec;
    std::size_t first = 0;
    while (first < samples.size() && samples[first].timeSec - start < seconds) ++first;
    return samples.subspan(first);
}

std::optional<Segment> chosenSegment(const std::vector<Segment>& segments,
                                     const SegmentChoice& choice, std::string& error) {
    // Numbers are matched with Segment::index, which findSegments counts from 1. The first match
    // in run order wins; without one, `error` gets the reason.
    for (const Segment& s : segments) {
        if (choice.pick == SegmentPick::number && s.index == choice.number) return s;
        if (choice.pick == SegmentPick::firstHeating && s.kind == SegmentKind::heating) return s;
        if (choice.pick == SegmentPick::firstCooling && s.kind == SegmentKind::cooling) return s;
    }
    if (choice.pick == SegmentPick::number)
        error = "the run has " + std::to_string(segments.size()) + " segments, no segment " +
                std::to_string(choice.number);
    else
        error = std::string("the run has no ") +
                (choice.pick == SegmentPick::firstHeating ? "heating" : "cooling") + " segment";
    return std::nullopt;
}

// The samples analysed: the chosen segment's (or all), the blank subtracted.
void selectSamples(const DataSetInput& input, const AnalysisRequest& request,
                   DataSetAnalysis& analysis) {
    // Segments are found after the skip, so their begin and end index `kept` and the copy made
    // from it below, not input.samples.
    const std::span<const SamplePoint> kept = afterSkip(input.samples, request.skipSeconds);
    analysis.segments = findSegments(kept);
    std::vector<Segment> analysed = analysis.segments;
    if (request.segment.pick != SegmentPick::all) {
        const std::optional<Segment> segment =
            chosenSegment(analysis.segments, request.segment, analysis.runError);
        // analysis.analysed stays empty here, so the later steps run on no samples and their
        // errors give way to runError.
        if (!segment) return;
        analysis.segment = segment->index;
        analysed = {*segment};
    }
    // The input is a read-only view, so the blank comes off a copy.
    std::vector<SamplePoint> samples(kept.begin(), kept.end());
    if (input.blank) {
        analysis.blank = input.blank->name;
        const std::span<const SamplePoint> blank =
            afterSkip(input.blank->samples, request.skipSeconds);
        analysis.runError =
            subtractBlank(samples, analysis.segments, analysed, blank, input.blank->name);
        if (!analysis.runError.empty()) return;
    }
    for (const Segment& s : analysed)
        analysis.analysed.insert(analysis.analysed.end(), samples.begin() + s.begin,
                                 samples.begin() + s.end);
}

}  // namespace

DataSetAnalysis analyseDataSet(const DataSetInput& input, const AnalysisRequest& request) {
    DataSetAnalysis analysis;
    analysis.dataset = input.dataset;
    analysis.sampleName = input.sampleName;
    analysis.samples = input.samples.size();
    if (input.initialLengthUm > 0) analysis.initialLengthUm = input.initialLengthUm;
    // Covers the whole input, including the skipped start and the segments not chosen, unlike the
    // readings taken from `samples` below.
    analysis.span = temperatureSpan(input.samples);
    selectSamples(input, request, analysis);
    // A view into analysis.analysed: selectSamples has to run first, and the vector must not
    // change while the readings use it.
    const std::span<const SamplePoint> samples = analysis.analysed;
    const SortedCurve curve(samples);
    for (const TemperatureRange& range : request.cte) {
        analysis.cte.push_back(expansionOver(samples, curve, input.initialLengthUm, range));
        // Assigned, not appended: with no samples to analyse, the entry's own errors are mere
        // consequences.
        if (!analysis.runError.empty()) analysis.cte.back().error = analysis.runError;
    }
    if (request.tg.method == TgMethod::tangents)
        analysis.tg = tgByTangents(samples, request.tg);
    else if (request.tg.method == TgMethod::automatic)
        analysis.tg = tgByBreak(samples, request.autoRange);
    if (analysis.tg && !analysis.runError.empty()) {
        analysis.tg->error = analysis.runError;
        analysis.tg->transitions.clear();
    }
    return analysis;
}

// A Tg that was not asked for does not count against the result, but runError does, even when no
// reading was asked.
bool everythingComputed(const DataSetAnalysis& analysis) {
    if (!analysis.runError.empty()) return false;
    for (const CteResult& cte : analysis.cte)
        if (!cte.error.empty()) return false;
    return !analysis.tg || analysis.tg->error.empty();
}

}  // namespace keldran::analysis
