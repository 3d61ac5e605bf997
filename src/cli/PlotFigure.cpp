/*
 * Turns data sets, with their analysis where there is one, into a plot description in the chosen
 * axis units. buildFigure settles the time unit for the whole figure, then takes the data sets in
 * order: it skips one that lacks the initial length its axis needs, adds its curve and, off the
 * alpha axis, its fit lines and transitions. Curves and overlays are both converted through
 * SampleUnits, so they share one scale. What cannot be drawn becomes a warning with status 1, and
 * the rest of the figure goes on.
 */
#include "cli/PlotFigure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/AlphaCurve.h"
#include "analysis/AnalysisReport.h"
#include "dataset/SampleUnits.h"

namespace keldran {

namespace {

// fixed(310, 1) gives "310.0". snprintf stops at the buffer's end, so a huge value is cut short.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The units one data set is drawn in.
SampleUnits unitsOf(const FigureDataSet& set, const FigureAxes& axes, bool minutes) {
    // Off the strain axis the length factor is 1, which leaves micrometres. On it, buildFigure has
    // already turned away an initial length of 0 or less.
    return {axes.celsius, minutes, axes.strainOnY ? strainScale(set.initialLengthUm) : 1.0};
}

std::string nameOf(const FigureDataSet& set) {
    return set.sampleName.empty() ? set.fileName : set.sampleName;
}

}  // namespace

// Takes the last sample of a data set as its latest and decides by the longest run, so one long
// run puts all curves in minutes. Empty data sets are passed over because back() needs an element.
bool timeInMinutes(const std::vector<FigureDataSet>& sets) {
    float longest = 0;
    for (const FigureDataSet& set : sets)
        if (!set.samples.empty()) longest = std::max(longest, set.samples.back().timeSec);
    return countsMinutes(longest);
}

plot::PlotSeries curveOf(const FigureDataSet& set, const FigureAxes& axes, bool minutes) {
    plot::PlotSeries series;
    series.label = nameOf(set);
    const SampleUnits units = unitsOf(set, axes, minutes);
    series.x.reserve(set.samples.size());
    series.y.reserve(set.samples.size());
    for (const SamplePoint& p : set.samples) {
        series.x.push_back(axes.timeOnX ? units.time(p.timeSec)
                                        : units.temperature(p.temperatureK));
        series.y.push_back(units.length(p.lengthUm));
    }
    return series;
}

namespace {

// alpha(T) over the analysed samples, in ppm/K.
plot::PlotSeries alphaSeriesOf(const FigureDataSet& set, const FigureAxes& axes, int index) {
    // The minutes flag is false because x is temperature here, however long the run.
    const SampleUnits units = unitsOf(set, axes, false);
    plot::PlotSeries series;
    series.label = nameOf(set);
    series.colourIndex = index;
    for (const analysis::AlphaRow& row :
         analysis::alphaCurve(set.analysis->analysed, set.initialLengthUm,
                              analysis::kDefaultAlphaWindowK, analysis::kDefaultReferenceK)) {
        series.x.push_back(units.temperature(row.temperatureK));
        // Reading the coefficient relies on buildFigure having skipped sets without a positive
        // initial length. The factor turns 1/K into ppm/K: 2.5e-5 becomes 25.
        series.y.push_back(*row.alphaPerK * 1e6);
    }
    return series;
}

plot::PlotSeries seriesOf(const FigureDataSet& set, const FigureAxes& axes, bool minutes,
                          int index) {
    // Alpha is computed from set.analysis, so a caller that sets alphaOnY must have filled it in.
    if (axes.alphaOnY) return alphaSeriesOf(set, axes, index);
    plot::PlotSeries series = curveOf(set, axes, minutes);
    series.colourIndex = index;
    return series;
}

// A line dL = slope T + intercept on the plot's axes, from fromK to toK.
plot::PlotLine lineOnAxes(double slope, double intercept, double fromK, double toK,
                          const SampleUnits& units) {
    // The fit is in kelvin and micrometres; units.line gives the same line in axis units, and its
    // two ends are converted separately.
    const SampleUnits::Line line = units.line(slope, intercept);
    return {line.slope, line.intercept, units.temperature(fromK), units.temperature(toK)};
}

std::string temperatureText(double kelvin, const SampleUnits& units, int decimals = 1) {
    return fixed(units.temperature(kelvin), decimals) + " " + std::string(units.temperatureUnit());
}

// The coldest and hottest samples analysed, which the lines span.
std::optional<analysis::TemperatureRange> analysedSpan(const analysis::DataSetAnalysis& a) {
    if (a.analysed.empty()) return std::nullopt;
    // Searches by temperature, because a cooling run starts at its hottest sample and its first
    // and last samples would give the span reversed.
    auto [low, high] = std::minmax_element(
        a.analysed.begin(), a.analysed.end(),
        [](const SamplePoint& x, const SamplePoint& y) { return x.temperatureK < y.temperatureK; });
    return analysis::TemperatureRange{low->temperatureK, high->temperatureK};
}

// A fit of 2.35e-5 per K over 310 to 370 K reads as 23.5 ppm/K with "310.0–370.0" and the unit in
// brackets. A slope can exist without an initial length; the fit line is then still drawn and the
// label says that L0 is missing.
std::string cteLabel(const analysis::CteResult& cte, const SampleUnits& units) {
    if (!cte.fitPerK) return "\u03B1: no L0";
    std::string text = "\u03B1 = " + analysis::significantFigures(*cte.fitPerK * 1e6, 3);
    if (cte.fitPerKU) text += " \u00B1 " + analysis::significantFigures(*cte.fitPerKU * 1e6, 2);
    text += " ppm/K";
    if (cte.used)
        text += " (" + fixed(units.temperature(cte.used->fromK), 1) + "\u2013" +
                temperatureText(cte.used->toK, units) + ")";
    return text;
}

void addCteOverlays(const FigureDataSet& set, const SampleUnits& units,
                    const analysis::TemperatureRange& span, FigureBuild& build) {
    for (const analysis::CteResult& cte : set.analysis->cte) {
        if (!cte.fitSlopeUmPerK || !cte.fitInterceptUm) {
            build.warnings.push_back(set.fileName + ": no CTE from " +
                                     temperatureText(cte.range.fromK, units) + " to " +
                                     temperatureText(cte.range.toK, units) + ": " + cte.error);
            build.status = 1;
            continue;
        }
        plot::CteOverlay overlay;
        // The fit runs across the whole curve, so that its departure shows.
        overlay.fit =
            lineOnAxes(*cte.fitSlopeUmPerK, *cte.fitInterceptUm, span.fromK, span.toK, units);
        // Shades the range the fit really used when that is known, else the range asked for.
        const analysis::TemperatureRange shaded = cte.used ? *cte.used : cte.range;
        overlay.xFrom = units.temperature(shaded.fromK);
        overlay.xTo = units.temperature(shaded.toK);
        overlay.label = cteLabel(cte, units);
        build.plot.cteRanges.push_back(std::move(overlay));
    }
}

struct TgLines {
    double tgK, slopeBelow, interceptBelow, slopeAbove, interceptAbove;
};

// Draws one transition as two tangents across the whole analysed span, with a mark at Tg. A Tg of
// 520 K for data from 300 to 500 K is reported and not drawn; one exactly on an end is drawn.
void addTgOverlay(const FigureDataSet& set, const SampleUnits& units,
                  const analysis::TemperatureRange& span, const TgLines& tg, int colourIndex,
                  FigureBuild& build) {
    if (tg.tgK < span.fromK || tg.tgK > span.toK) {
        build.warnings.push_back(set.fileName + ": Tg " + temperatureText(tg.tgK, units) +
                                 " lies outside the data: not drawn");
        build.status = 1;
        return;
    }
    plot::TgOverlay overlay;
    overlay.below = lineOnAxes(tg.slopeBelow, tg.interceptBelow, span.fromK, span.toK, units);
    overlay.above = lineOnAxes(tg.slopeAbove, tg.interceptAbove, span.fromK, span.toK, units);
    overlay.x = units.temperature(tg.tgK);
    // The height is read off the lower tangent, whose slope and intercept are already in axis
    // units, as x is.
    overlay.y = overlay.below.slope * overlay.x + overlay.below.intercept;
    overlay.label = "Tg = " + temperatureText(tg.tgK, units, 2);
    overlay.colourIndex = colourIndex;
    build.plot.glassTransitions.push_back(std::move(overlay));
}

void addOverlays(const FigureDataSet& set, const SampleUnits& units, int colourIndex,
                 FigureBuild& build) {
    const analysis::DataSetAnalysis& a = *set.analysis;
    const std::optional<analysis::TemperatureRange> span = analysedSpan(a);
    if (!span) {
        build.warnings.push_back(set.fileName + ": nothing to analyse: " + a.runError);
        build.status = 1;
        return;
    }
    addCteOverlays(set, units, *span, build);
    if (!a.tg) return;
    const analysis::TgResult& tg = *a.tg;
    if (!tg.tgK || !tg.interceptBelowUm || !tg.interceptAboveUm) {
        build.warnings.push_back(set.fileName + ": no Tg: " + tg.error);
        build.status = 1;
        return;
    }
    // The tangents method has one transition, held in the result itself. Otherwise the list is
    // drawn, and its transitions share the data set's colour.
    if (tg.method == analysis::TgMethod::tangents) {
        addTgOverlay(set, units, *span,
                     {*tg.tgK, *tg.slopeBelowUmPerK, *tg.interceptBelowUm, *tg.slopeAboveUmPerK,
                      *tg.interceptAboveUm},
                     colourIndex, build);
        return;
    }
    for (const analysis::Transition& t : tg.transitions)
        addTgOverlay(
            set, units, *span,
            {t.tgK, t.slopeBelowUmPerK, t.interceptBelowUm, t.slopeAboveUmPerK, t.interceptAboveUm},
            colourIndex, build);
}

}  // namespace

FigureBuild buildFigure(const std::vector<FigureDataSet>& sets, const FigureAxes& axes) {
    FigureBuild build;
    const bool minutes = timeInMinutes(sets);
    const SampleUnits axisUnits{axes.celsius, minutes};
    build.plot.xTitle = axes.timeOnX ? "t / " + std::string(axisUnits.timeUnit())
                                     : "T / " + std::string(axisUnits.temperatureUnit());
    build.plot.yTitle = axes.alphaOnY    ? "\u03B1 / (ppm/K)"
                        : axes.strainOnY ? "\u0394L / L0"
                                         : "\u0394L / \u00B5m";
    // An overlay of several data sets is named by its legend, not by one of them.
    if (sets.size() == 1) build.plot.title = nameOf(sets[0]);
    for (size_t i = 0; i < sets.size(); ++i) {
        const FigureDataSet& set = sets[i];
        if (set.samples.empty())
            build.warnings.push_back(set.fileName + " has no samples: its curve is empty");
        // Strain and alpha are relative to the initial length, so the set is skipped before either
        // is computed. A set without samples still gets a series.
        if ((axes.strainOnY || axes.alphaOnY) && set.initialLengthUm <= 0) {
            build.warnings.push_back(set.fileName + " has no initial length: no " +
                                     (axes.alphaOnY ? "alpha" : "strain") +
                                     " can be drawn (give --length)");
            build.status = 1;
            continue;
        }
        // The colour follows the position among the sets, not among the series. If the second of
        // three sets is skipped, seriesSets is {0, 2} and the colours are 0 and 2. This push and
        // the next belong together, so that series k comes from sets[seriesSets[k]].
        build.plot.series.push_back(seriesOf(set, axes, minutes, static_cast<int>(i)));
        build.seriesSets.push_back(i);
        if (set.analysis && !axes.alphaOnY)
            addOverlays(set, unitsOf(set, axes, minutes), static_cast<int>(i), build);
    }
    return build;
}

}  // namespace keldran
