#include "analysis/DataSetAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "analysis/BreakFit.h"
#include "analysis/CurveReadings.h"

namespace keldran::analysis {

namespace {

// 273.15 K in hundredths, for a break on the 0.01 K grid.
constexpr int64_t kZeroCelsiusHundredths = 27315;

std::string kelvinText(double kelvin) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f K", kelvin);
    return text;
}

void addError(std::string& errors, const std::string& reason) {
    if (!errors.empty()) errors += "; ";
    errors += reason;
}

std::string fitFailure(const LineFit& fit, const TemperatureRange& range) {
    const std::string where = kelvinText(range.fromK) + " to " + kelvinText(range.toK);
    if (fit.samples < 2) return "fewer than 2 samples from " + where;
    return "every sample from " + where + " is at one temperature";
}

CteResult expansionOver(std::span<const SamplePoint> samples, double lengthUm,
                        const TemperatureRange& range) {
    CteResult result;
    result.range = range;
    const LineFit fit = fitLine(samples, range);
    result.samples = fit.samples;
    result.r2 = fit.r2;
    result.fitSlopeUmPerK = fit.slope;
    result.fitInterceptUm = fit.intercept;
    const bool lengthKnown = lengthUm > 0;
    if (!lengthKnown) addError(result.error, "no initial length: give --length");
    if (!fit.slope) addError(result.error, "fit: " + fitFailure(fit, range));
    if (fit.slope && lengthKnown) result.fitPerK = *fit.slope / lengthUm;

    const std::optional<double> atFrom = lengthAtFirstCrossing(samples, range.fromK);
    const std::optional<double> atTo = lengthAtFirstCrossing(samples, range.toK);
    if (!atFrom)
        addError(result.error, "secant: the curve never reaches " + kelvinText(range.fromK));
    if (!atTo) addError(result.error, "secant: the curve never reaches " + kelvinText(range.toK));
    if (atFrom && atTo && lengthKnown)
        result.secantPerK = (*atTo - *atFrom) / (lengthUm * (range.toK - range.fromK));
    return result;
}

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
    if (!below.slope) addError(result.error, "below: " + fitFailure(below, choice.below));
    if (!above.slope) addError(result.error, "above: " + fitFailure(above, choice.above));
    if (!below.slope || !above.slope) return result;
    result.tgK = meetingTemperature(*below.slope, *below.intercept, *above.slope, *above.intercept);
    if (!result.tgK) {
        result.error = "the tangents are parallel";
        return result;
    }
    result.tgC = *result.tgK - 273.15;
    return result;
}

TgResult tgByBreak(std::span<const SamplePoint> samples,
                   const std::optional<TemperatureRange>& range) {
    TgResult result;
    result.method = TgMethod::automatic;
    const BreakSearch search = searchBreak(samples, range);
    if (!search.best) {
        result.error = search.error;
        return result;
    }
    const BreakFit& fit = *search.best;
    if (!isTransition(fit)) {
        result.error = "no transition found";
        return result;
    }
    result.below = TemperatureRange{fit.lowestK, fit.breakK};
    result.above = TemperatureRange{fit.breakK, fit.highestK};
    result.tgK = fit.breakK;
    result.tgC = static_cast<double>(fit.breakHundredthsK - kZeroCelsiusHundredths) / 100;
    result.slopeBelowUmPerK = fit.slopeBelow;
    result.slopeAboveUmPerK = fit.slopeAbove;
    result.interceptBelowUm = fit.levelAtBreak - fit.slopeBelow * fit.breakK;
    result.interceptAboveUm = fit.levelAtBreak - fit.slopeAbove * fit.breakK;
    return result;
}

std::optional<TemperatureRange> temperatureSpan(std::span<const SamplePoint> samples) {
    if (samples.empty()) return std::nullopt;
    auto [coldest, hottest] = std::minmax_element(
        samples.begin(), samples.end(),
        [](const SamplePoint& a, const SamplePoint& b) { return a.temperatureK < b.temperatureK; });
    return TemperatureRange{coldest->temperatureK, hottest->temperatureK};
}

}  // namespace

DataSetAnalysis analyseDataSet(const DataSetInput& input, const AnalysisRequest& request) {
    DataSetAnalysis analysis;
    analysis.dataset = input.dataset;
    analysis.sampleName = input.sampleName;
    analysis.samples = input.samples.size();
    if (input.initialLengthUm > 0) analysis.initialLengthUm = input.initialLengthUm;
    analysis.span = temperatureSpan(input.samples);
    for (const TemperatureRange& range : request.cte)
        analysis.cte.push_back(expansionOver(input.samples, input.initialLengthUm, range));
    if (request.tg.method == TgMethod::tangents)
        analysis.tg = tgByTangents(input.samples, request.tg);
    else if (request.tg.method == TgMethod::automatic)
        analysis.tg = tgByBreak(input.samples, request.autoRange);
    return analysis;
}

bool everythingComputed(const DataSetAnalysis& analysis) {
    for (const CteResult& cte : analysis.cte)
        if (!cte.error.empty()) return false;
    return !analysis.tg || analysis.tg->error.empty();
}

}  // namespace keldran::analysis
