// What a plot shows, as plain data: the caller fills it from a data set and
// from the analysis, and both the pictures and the text plot draw it.
// Every coordinate is in the axis units the titles name (K or °C, s, µm or
// dL/L0): the drawing never converts.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace keldran::plot {

struct PlotSeries {
    std::string label;      // the legend's text (UTF-8); the legend shows with two series or more
    int colourIndex = 0;    // into the palette, taken modulo its size
    std::vector<double> x;  // same length as y; a non-finite point breaks the curve
    std::vector<double> y;
};

// A straight line y = slope x + intercept, drawn from xFrom to xTo.
struct PlotLine {
    double slope = 0.0;
    double intercept = 0.0;
    double xFrom = 0.0;
    double xTo = 0.0;
};

// A range used for a thermal expansion coefficient: shaded, its fit drawn
// over it and labelled (e.g. "α = 12.3 ppm/K").
struct CteOverlay {
    double xFrom = 0.0;
    double xTo = 0.0;
    PlotLine fit;
    std::string label;
};

// A glass transition: the two tangents that meet at it and a marker at
// (x, y) labelled (e.g. "Tg = 380.2 K").
struct TgOverlay {
    PlotLine below;
    PlotLine above;
    double x = 0.0;
    double y = 0.0;
    std::string label;
    int colourIndex = -1;  // the label in its curve's palette colour; black when < 0
};

struct PlotDescription {
    std::string title;   // UTF-8; may hold kanji or katakana
    std::string xTitle;  // e.g. "T / K"
    std::string yTitle;  // e.g. "ΔL / µm"
    std::vector<PlotSeries> series;
    std::vector<CteOverlay> cteRanges;
    std::vector<TgOverlay> glassTransitions;
};

// The curves of a plot given one at a time, so that many long data sets are
// never held at once: series `index` whole. The reference holds until the
// next call. The plot it goes with is then an outline: each series' label and
// colour and, of its points, those that set the extent (plotExtent's) or more.
using CurveSource = std::function<const PlotSeries&(std::size_t index)>;

// The plot's own series as they are.
inline CurveSource curvesOf(const PlotDescription& plot) {
    return [&plot](std::size_t index) -> const PlotSeries& { return plot.series[index]; };
}

}  // namespace keldran::plot
