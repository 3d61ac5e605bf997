/*
 * Turns a finished analysis into plain text, one labelled line per item. standardReport fixes the
 * order of the items and joins strings built by the small helpers above it; the only figure worked
 * out here is the segment's mean rate. Names, dates and error texts pass through printable on the
 * way, so a line break inside one cannot split an item over two lines. No state is kept between
 * calls.
 */
#include "analysis/StandardReport.h"

#include <charconv>
#include <cstdio>

#include "analysis/AnalysisReport.h"

namespace keldran::analysis {

namespace {

// Works byte by byte and keeps the length: "A\nB" becomes "A?B". Bytes from 0x80 up pass
// unchanged, so UTF-8 survives; without the cast they would be negative where char is signed and
// turn into "?".
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

template <class... Args>
std::string formatted(const char* format, Args... args) {
    // Room for 95 characters and the terminator; snprintf cuts what is longer. Text of unknown
    // length is therefore appended by the callers, not formatted here.
    char text[96];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string line(const char* label, const std::string& value) {
    return formatted("%-18s", label) + value + "\n";
}

std::string kelvin(double value) {
    return formatted("%.2f K", value);
}

std::string span(const TemperatureRange& range) {
    return kelvin(range.fromK) + " to " + kelvin(range.toK);
}

std::string orText(const std::string& text, const char* absent) {
    return text.empty() ? absent : printable(text);
}

// Matches on Segment::index, which counts from 1, not on the position in the vector. The pointer
// leads into a.segments and lives no longer than that; it is null when no segment was chosen or
// none has the index.
const Segment* analysedSegment(const DataSetAnalysis& a) {
    for (const Segment& s : a.segments)
        if (a.segment && s.index == *a.segment) return &s;
    return nullptr;
}

std::string segmentLine(const DataSetAnalysis& a) {
    const Segment* s = analysedSegment(a);
    if (!s) return a.segments.empty() || !a.runError.empty() ? "none" : "all segments";
    return std::to_string(s->index) + ", " + segmentKindName(s->kind) + ", " +
           span({s->fromK, s->toK}) + ", " + std::to_string(s->end - s->begin) + " samples";
}

// The segment's mean rate, from its first and last samples.
std::string rateLine(const DataSetAnalysis& a) {
    const Segment* s = analysedSegment(a);
    // A segment of one sample has no duration, so it gets "--" instead of a division by zero. The
    // negated comparison also catches NaN times.
    if (!s || !(s->toS > s->fromS)) return "--";
    // Times are in seconds, hence the 60: from 300 K to 400 K in 1200 s gives 5 K/min. Cooling
    // comes out negative.
    return significantFigures(60 * (s->toK - s->fromK) / (s->toS - s->fromS), 3) + " K/min";
}

std::string cteLines(const CteResult& cte) {
    std::string text = line("CTE range asked", span(cte.range));
    if (!cte.error.empty()) return text + line("  result", "none: " + printable(cte.error));
    // From here on used, fitPerK, r2 and secantPerK are read without a check, so a result with an
    // empty error must have them set. Only fitPerKU may be missing.
    text += line("  samples used", std::to_string(cte.samples) + ", " + span(*cte.used));
    // 2.31e-5 per K is shown as 23.1 ppm/K.
    std::string value = significantFigures(*cte.fitPerK * 1e6, 3);
    if (cte.fitPerKU) value += " +/- " + significantFigures(*cte.fitPerKU * 1e6, 2);
    text += line("  CTE (fit)",
                 value + " ppm/K (standard uncertainty), r2 " + formatted("%.5f", *cte.r2));
    text += line("  CTE (secant)", significantFigures(*cte.secantPerK * 1e6, 3) + " ppm/K");
    return text;
}

std::string tgLines(const TgResult& tg) {
    if (tg.method == TgMethod::tangents) {
        // The tangent method must set both ranges even when it finds no Tg, since they are printed
        // before tgK is tested.
        std::string text = line("Tg method", "intersection of tangents over " + span(*tg.below) +
                                                 " and " + span(*tg.above));
        if (!tg.tgK) return text + line("Tg", "none: " + printable(tg.error));
        std::string value = formatted("%.2f K", *tg.tgK);
        if (tg.tgKU) value += " +/- " + significantFigures(*tg.tgKU, 2) + " K";
        return text + line("Tg", value + formatted(" (%.2f C)", *tg.tgC));
    }
    std::string text = line("Tg method", "continuous two-line fit");
    if (tg.transitions.empty()) return text + line("Tg", "none: " + printable(tg.error));
    for (const Transition& t : tg.transitions)
        text += line("Tg", formatted("%.2f K (%.2f C), fitted over ", t.tgK, t.tgC) +
                               span({t.below.fromK, t.above.toK}));
    return text;
}

std::string shortest(double value) {
    // The shortest form that reads back as the same double takes at most 24 characters, so the
    // buffer always suffices. to_chars writes no terminator, hence the end pointer.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace

std::string standardReport(const DataSetAnalysis& a, const RunFacts& facts) {
    std::string text = line("specimen", orText(a.sampleName, "(no name)"));
    text += line("data set", printable(a.dataset));
    text += line("L0", a.initialLengthUm ? shortest(*a.initialLengthUm) + " um" : "none");
    text += line("atmosphere", orText(facts.atmosphere, "not recorded"));
    // The space is added only when there is a time; with both parts empty the joined text stays
    // empty and orText can say "not recorded".
    text += line("measured", orText(facts.measuredDate + (facts.measuredTime.empty() ? "" : " ") +
                                        facts.measuredTime,
                                    "not recorded"));
    text += line("segment", segmentLine(a));
    text += line("rate", rateLine(a));
    text += line("blank", a.blank ? printable(*a.blank) + " subtracted" : "none");
    if (!a.runError.empty()) text += line("error", printable(a.runError));
    for (const CteResult& cte : a.cte) text += cteLines(cte);
    if (a.tg) text += tgLines(*a.tg);
    text += line("computed by", printable(facts.program));
    return text;
}

}  // namespace keldran::analysis
