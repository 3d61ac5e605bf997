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
    auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
    double shortest = value;
    std::from_chars(text, end, shortest);
    return shortest;
}

Json pairOf(const std::optional<TemperatureRange>& range) {
    if (!range) return nullptr;
    return Json::array({range->fromK, range->toK});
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
    if (!cte.error.empty()) entry["error"] = cte.error;
    return entry;
}

Json tgJson(const TgResult& tg) {
    const bool automatic = tg.method == TgMethod::automatic;
    Json entry;
    entry["method"] = automatic ? "auto" : "tangents";
    Json below = pairOf(tg.below);
    Json above = pairOf(tg.above);
    // The automatic spans end at the coldest and hottest samples.
    if (automatic && tg.below) below[0] = asSingle(tg.below->fromK);
    if (automatic && tg.above) above[1] = asSingle(tg.above->toK);
    entry["below_K"] = below;
    entry["above_K"] = above;
    entry["tg_K"] = orNull(tg.tgK);
    entry["tg_C"] = orNull(tg.tgC);
    entry["slope_below_um_per_K"] = orNull(tg.slopeBelowUmPerK);
    entry["slope_above_um_per_K"] = orNull(tg.slopeAboveUmPerK);
    if (!tg.error.empty()) entry["error"] = tg.error;
    return entry;
}

}  // namespace

nlohmann::ordered_json analysisJson(const DataSetAnalysis& analysis) {
    Json object;
    object["dataset"] = analysis.dataset;
    object["sample_name"] = analysis.sampleName;
    object["samples"] = analysis.samples;
    object["initial_length_um"] = orNull(analysis.initialLengthUm);
    const auto& span = analysis.span;
    object["temperature_K"] = {{"min", span ? Json(asSingle(span->fromK)) : Json(nullptr)},
                               {"max", span ? Json(asSingle(span->toK)) : Json(nullptr)}};
    Json cte = Json::array();
    for (const CteResult& entry : analysis.cte) cte.push_back(cteJson(entry));
    object["cte"] = std::move(cte);
    object["tg"] = analysis.tg ? tgJson(*analysis.tg) : Json(nullptr);
    return object;
}

std::string analysisJsonLine(const DataSetAnalysis& analysis) {
    return analysisJson(analysis).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace keldran::analysis
