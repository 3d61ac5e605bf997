#include <charconv>
#include <cstdio>
#include <optional>

#include "analysis/AnalysisReport.h"

namespace keldran::analysis {

namespace {

constexpr const char* kNone = "--";

// printf into a string: the block's few numbers have fixed decimals.
template <class... Args>
std::string formatted(const char* format, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string orNone(const std::optional<double>& value, const char* format) {
    return value ? formatted(format, *value) : kNone;
}

std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

std::string shortest(double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string line(const char* label, const std::string& value) {
    return formatted("%-13s", label) + value + "\n";
}

std::string rangeText(const TemperatureRange& range) {
    return formatted("%.2f K to ", range.fromK) + formatted("%.2f K", range.toK);
}

std::string withError(std::string text, const std::string& error) {
    return error.empty() ? text : text + "; error: " + error;
}

std::string cteText(const CteResult& cte) {
    const std::optional<double> fitPpm =
        cte.fitPerK ? std::optional<double>(*cte.fitPerK * 1e6) : std::nullopt;
    const std::optional<double> secantPpm =
        cte.secantPerK ? std::optional<double>(*cte.secantPerK * 1e6) : std::nullopt;
    std::string text = rangeText(cte.range) + ": fit " + orNone(fitPpm, "%.2f ppm/K") + ", r2 " +
                       orNone(cte.r2, "%.5f") + ", " + std::to_string(cte.samples) +
                       " samples; secant " + orNone(secantPpm, "%.2f ppm/K");
    return withError(std::move(text), cte.error);
}

std::string tgText(const TgResult& tg) {
    const std::string method = tg.method == TgMethod::automatic ? "auto" : "tangents";
    if (!tg.tgK) return withError(method, tg.error);
    std::string text = orNone(tg.tgK, "%.2f K") + " (" + orNone(tg.tgC, "%.2f C") + ", " + method +
                       "); slopes " + orNone(tg.slopeBelowUmPerK, "%.5g") + " below, " +
                       orNone(tg.slopeAboveUmPerK, "%.5g") + " above um/K";
    return withError(std::move(text), tg.error);
}

}  // namespace

std::string analysisText(const DataSetAnalysis& analysis) {
    std::string text = line("dataset", printable(analysis.dataset));
    text += line("sample name", printable(analysis.sampleName));
    text += line("samples", std::to_string(analysis.samples));
    text += line("L0", analysis.initialLengthUm ? shortest(*analysis.initialLengthUm) + " um"
                                                : "none (give --length for a CTE)");
    text += line("temperature", analysis.span ? rangeText(*analysis.span) : kNone);
    for (const CteResult& cte : analysis.cte) text += line("CTE", cteText(cte));
    if (analysis.tg) text += line("Tg", tgText(*analysis.tg));
    return text;
}

}  // namespace keldran::analysis
