#include "cli/PlotFigure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace keldran {

namespace {

constexpr double kZeroCelsiusK = 273.15;

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Seconds for short runs, minutes for long ones.
bool timeInMinutes(const std::vector<FigureDataSet>& sets) {
    float longest = 0;
    for (const FigureDataSet& set : sets)
        if (!set.samples.empty()) longest = std::max(longest, set.samples.back().timeSec);
    return longest > 1200;
}

// The y of a length change, and the factor that scales lengths to it.
double lengthScale(const FigureDataSet& set, const FigureAxes& axes) {
    return axes.strainOnY ? 1.0 / set.initialLengthUm : 1.0;
}

plot::PlotSeries seriesOf(const FigureDataSet& set, const FigureAxes& axes, bool minutes,
                          int index) {
    plot::PlotSeries series;
    series.label = set.sampleName.empty() ? set.fileName : set.sampleName;
    series.colourIndex = index;
    const double scale = lengthScale(set, axes);
    series.x.reserve(set.samples.size());
    series.y.reserve(set.samples.size());
    for (const SamplePoint& p : set.samples) {
        double x = p.temperatureK;
        if (axes.timeOnX)
            x = minutes ? p.timeSec / 60.0 : p.timeSec;
        else if (axes.celsius)
            x = p.temperatureK - kZeroCelsiusK;
        series.x.push_back(x);
        series.y.push_back(p.lengthUm * scale);
    }
    return series;
}

// A line dL = slope T + intercept on the plot's axes.
plot::PlotLine lineOnAxes(double slope, double intercept, double fromK, double toK,
                          const FigureDataSet& set, const FigureAxes& axes) {
    const double scale = lengthScale(set, axes);
    const double shift = axes.celsius ? kZeroCelsiusK : 0.0;
    // y = s (x + shift) + b on Celsius axes.
    return {slope * scale, (intercept + slope * shift) * scale, fromK - shift, toK - shift};
}

std::string temperatureText(double kelvin, const FigureAxes& axes) {
    return axes.celsius ? fixed(kelvin - kZeroCelsiusK, 1) + " \u00B0C" : fixed(kelvin, 1) + " K";
}

void addOverlays(const FigureDataSet& set, const FigureAxes& axes, FigureBuild& build) {
    const analysis::DataSetAnalysis& a = *set.analysis;
    for (const analysis::CteResult& cte : a.cte) {
        if (!cte.fitSlopeUmPerK || !cte.fitInterceptUm) {
            build.warnings.push_back(set.fileName + ": no CTE from " +
                                     temperatureText(cte.range.fromK, axes) + " to " +
                                     temperatureText(cte.range.toK, axes) + ": " + cte.error);
            build.status = 1;
            continue;
        }
        plot::CteOverlay overlay;
        overlay.fit = lineOnAxes(*cte.fitSlopeUmPerK, *cte.fitInterceptUm, cte.range.fromK,
                                 cte.range.toK, set, axes);
        overlay.xFrom = overlay.fit.xFrom;
        overlay.xTo = overlay.fit.xTo;
        overlay.label =
            cte.fitPerK ? "\u03B1 = " + fixed(*cte.fitPerK * 1e6, 1) + " ppm/K" : "\u03B1: no L0";
        build.plot.cteRanges.push_back(std::move(overlay));
    }
    if (!a.tg) return;
    const analysis::TgResult& tg = *a.tg;
    if (!tg.tgK || !tg.interceptBelowUm || !tg.interceptAboveUm || !tg.below || !tg.above) {
        build.warnings.push_back(set.fileName + ": no Tg: " + tg.error);
        build.status = 1;
        return;
    }
    plot::TgOverlay overlay;
    overlay.below =
        lineOnAxes(*tg.slopeBelowUmPerK, *tg.interceptBelowUm, tg.below->fromK, *tg.tgK, set, axes);
    overlay.above =
        lineOnAxes(*tg.slopeAboveUmPerK, *tg.interceptAboveUm, *tg.tgK, tg.above->toK, set, axes);
    overlay.x = overlay.below.xTo;
    overlay.y = overlay.below.slope * overlay.x + overlay.below.intercept;
    overlay.label = "Tg = " + temperatureText(*tg.tgK, axes);
    build.plot.glassTransitions.push_back(std::move(overlay));
}

}  // namespace

FigureBuild buildFigure(const std::vector<FigureDataSet>& sets, const FigureAxes& axes) {
    FigureBuild build;
    const bool minutes = timeInMinutes(sets);
    if (axes.timeOnX)
        build.plot.xTitle = minutes ? "t / min" : "t / s";
    else
        build.plot.xTitle = axes.celsius ? "T / \u00B0C" : "T / K";
    build.plot.yTitle = axes.strainOnY ? "\u0394L / L0" : "\u0394L / \u00B5m";
    if (!sets.empty())
        build.plot.title = sets[0].sampleName.empty() ? sets[0].fileName : sets[0].sampleName;
    for (size_t i = 0; i < sets.size(); ++i) {
        const FigureDataSet& set = sets[i];
        if (set.samples.empty())
            build.warnings.push_back(set.fileName + " has no samples: its curve is empty");
        if (axes.strainOnY && set.initialLengthUm <= 0) {
            build.warnings.push_back(set.fileName +
                                     " has no initial length: no strain can be drawn");
            build.status = 1;
            continue;
        }
        build.plot.series.push_back(seriesOf(set, axes, minutes, static_cast<int>(i)));
        if (set.analysis) addOverlays(set, axes, build);
    }
    return build;
}

}  // namespace keldran
