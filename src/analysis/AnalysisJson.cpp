/*
 * Builds the JSON form of one data set's analysis from small helpers, one for each kind of entry.
 * Missing numbers become null so that their keys stay in place, while an error key appears only
 * when there is an error text. Values that come from samples go through asSingle, and computed or
 * requested ones are written as the doubles they are. The initial length is handed down to the Tg
 * entries, which need it to turn slopes into expansion coefficients.
 */
#include <charconv>
#include <optional>

#include "analysis/AnalysisReport.h"

namespace keldran::analysis {

namespace {

using Json = nlohmann::ordered_json;

Json orNull(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json timesMillion(const std::optional<double>& value) {
    return value ? Json(*value * 1e6) : Json(nullptr);
}

// A sample's single as the shortest decimal that reads back as that single.
double asSingle(double value) {
    char text[32];
    // The cast back to float is what shortens the text: a single nearest 300.1 is 300.1000061 as a
    // double, but prints as "300.1" and is then read back as the double 300.1.
    auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
    // Stays the result if the text cannot be read back, since from_chars leaves its target alone
    // on failure.
    double shortest = value;
    std::from_chars(text, end, shortest);
    return shortest;
}

// For ends that are not samples' singles; passing those through asSingle would lose digits.
Json pairOf(const std::optional<TemperatureRange>& range) {
    if (!range) return nullptr;
    return Json::array({range->fromK, range->toK});
}

// A span of samples: both ends are samples' singles.
Json samplePairOf(const std::optional<TemperatureRange>& range) {
    if (!range) return nullptr;
    return Json::array({asSingle(range->fromK), asSingle(range->toK)});
}

// Micrometres per kelvin over micrometres gives a value per kelvin: 0.5 over a length of 10000 is
// 0.00005, which timesMillion writes as 50 ppm. Without a length the coefficient is null, though
// the slope itself is still reported.
std::optional<double> perL0(const std::optional<double>& slope,
                            const std::optional<double>& lengthUm) {
    if (!slope || !lengthUm) return std::nullopt;
    return *slope / *lengthUm;
}

Json segmentJson(const Segment& s) {
    Json entry;
    entry["index"] = s.index;
    entry["kind"] = segmentKindName(s.kind);
    entry["from_s"] = asSingle(s.fromS);
    entry["to_s"] = asSingle(s.toS);
    entry["from_K"] = asSingle(s.fromK);
    entry["to_K"] = asSingle(s.toK);
    // end is one past the last sample, so begin 10 and end 25 make 15.
    entry["samples"] = s.end - s.begin;
    return entry;
}

Json cteJson(const CteResult& cte) {
    Json entry;
    entry["from_K"] = cte.range.fromK;
    entry["to_K"] = cte.range.toK;
    entry["samples"] = cte.samples;
    entry["fit_per_K"] = orNull(cte.fitPerK);
    entry["fit_ppm_per_K"] = timesMillion(cte.fitPerK);
    entry["r2"] = orNull(cte.r2);
    entry["secant_per_K"] = orNull(cte.secantPerK);
    entry["secant_ppm_per_K"] = timesMillion(cte.secantPerK);
    entry["used_K"] = samplePairOf(cte.used);
    entry["fit_ppm_per_K_u"] = timesMillion(cte.fitPerKU);
    entry["residual_rms_um"] = orNull(cte.residualRmsUm);
    // Two pairs, one for each end of the secant. Either can be null by itself, so the outer array
    // keeps its two places.
    entry["secant_used_K"] =
        Json::array({samplePairOf(cte.secantFromUsed), samplePairOf(cte.secantToUsed)});
    if (!cte.error.empty()) entry["error"] = cte.error;
    return entry;
}

Json transitionJson(const Transition& t, const std::optional<double>& lengthUm) {
    Json entry;
    entry["tg_K"] = t.tgK;
    entry["tg_C"] = t.tgC;
    entry["alpha_below_ppm_per_K"] = timesMillion(perL0(t.slopeBelowUmPerK, lengthUm));
    entry["alpha_above_ppm_per_K"] = timesMillion(perL0(t.slopeAboveUmPerK, lengthUm));
    // Only the outer end of each span is a sample's temperature; the inner ends, next to the
    // transition, keep their full double.
    entry["below_K"] = Json::array({asSingle(t.below.fromK), t.below.toK});
    entry["above_K"] = Json::array({t.above.fromK, asSingle(t.above.toK)});
    entry["slope_below_um_per_K"] = t.slopeBelowUmPerK;
    entry["slope_above_um_per_K"] = t.slopeAboveUmPerK;
    return entry;
}

Json tgJson(const TgResult& tg, const std::optional<double>& lengthUm) {
    const bool automatic = tg.method == TgMethod::automatic;
    Json entry;
    entry["method"] = automatic ? "auto" : "tangents";
    // Kept in variables because the outer ends may still be replaced before they go into the
    // entry.
    Json below = pairOf(tg.below);
    Json above = pairOf(tg.above);
    // The automatic spans end at the coldest and hottest samples.
    if (automatic && tg.below) below[0] = asSingle(tg.below->fromK);
    // The test for a present range matters: indexing a JSON null by number would turn it into an
    // array.
    if (automatic && tg.above) above[1] = asSingle(tg.above->toK);
    entry["below_K"] = below;
    entry["above_K"] = above;
    entry["tg_K"] = orNull(tg.tgK);
    entry["tg_C"] = orNull(tg.tgC);
    entry["slope_below_um_per_K"] = orNull(tg.slopeBelowUmPerK);
    entry["slope_above_um_per_K"] = orNull(tg.slopeAboveUmPerK);
    entry["tg_K_u"] = orNull(tg.tgKU);
    entry["alpha_below_ppm_per_K"] = timesMillion(perL0(tg.slopeBelowUmPerK, lengthUm));
    entry["alpha_above_ppm_per_K"] = timesMillion(perL0(tg.slopeAboveUmPerK, lengthUm));
    entry["r2_below"] = orNull(tg.r2Below);
    entry["r2_above"] = orNull(tg.r2Above);
    entry["samples_below"] = tg.samplesBelow;
    entry["samples_above"] = tg.samplesAbove;
    // With tangents the "transitions" key is absent, not an empty array.
    if (automatic) {
        Json transitions = Json::array();
        for (const Transition& t : tg.transitions)
            transitions.push_back(transitionJson(t, lengthUm));
        entry["transitions"] = std::move(transitions);
    }
    if (!tg.error.empty()) entry["error"] = tg.error;
    return entry;
}

}  // namespace

nlohmann::ordered_json analysisJson(const DataSetAnalysis& analysis) {
    Json object;
    object["format"] = "keldran-analysis";
    object["format_version"] = kAnalysisFormatVersion;
    object["dataset"] = analysis.dataset;
    object["sample_name"] = analysis.sampleName;
    object["samples"] = analysis.samples;
    object["initial_length_um"] = orNull(analysis.initialLengthUm);
    const auto& span = analysis.span;
    // A list of pairs that each start with a string becomes an object here, so this is {"min":
    // ..., "max": ...}, with both null when there is no span.
    object["temperature_K"] = {{"min", span ? Json(asSingle(span->fromK)) : Json(nullptr)},
                               {"max", span ? Json(asSingle(span->toK)) : Json(nullptr)}};
    Json segments = Json::array();
    for (const Segment& s : analysis.segments) segments.push_back(segmentJson(s));
    object["segments"] = std::move(segments);
    object["segment"] = analysis.segment ? Json(*analysis.segment) : Json(nullptr);
    object["blank"] = analysis.blank ? Json(*analysis.blank) : Json(nullptr);
    Json cte = Json::array();
    for (const CteResult& entry : analysis.cte) cte.push_back(cteJson(entry));
    object["cte"] = std::move(cte);
    // A null "tg" means no Tg result at all; one that failed is still an object, with its own
    // "error".
    object["tg"] = analysis.tg ? tgJson(*analysis.tg, analysis.initialLengthUm) : Json(nullptr);
    if (!analysis.runError.empty()) object["error"] = analysis.runError;
    return object;
}

// An indent of -1 keeps the object on one line, and line breaks inside names are escaped, so the
// added "\n" is the only one. The replace handler matters because dump would otherwise throw on
// invalid UTF-8.
std::string analysisJsonLine(const DataSetAnalysis& analysis) {
    return analysisJson(analysis).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace keldran::analysis
