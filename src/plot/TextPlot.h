// The plot as terminal text: the curves in braille dots (2 x 4 a cell), tick
// labels on the axes, the title above and the analysis values below.
#pragma once

#include <string>
#include <vector>

#include "plot/PlotDescription.h"

namespace keldran::plot {

// The most cells a text plot takes each way, whatever the window says.
inline constexpr int kLargestTextPlotSide = 1000;

struct TextPlotOptions {
    int columns = 80;
    int rows = 24;
    bool colour = false;  // ANSI SGR colours: one per series, the analysis marks in bold
};

// Exactly `rows` lines (none when rows < 1), none wider than `columns`
// terminal columns, neither more than kLargestTextPlotSide; escape sequences
// take no column. Everything but the braille is ASCII except the caller's
// titles and labels, which are cleaned of controls first, so no byte of a
// data set can act on the terminal. The CTE ranges show as '=' on the x axis
// and their fits in dots, each Tg as '*' with its tangents dotted; their
// labels are stated under the plot, in that order: Tg first, then the ranges.
// When the rows run short the plot keeps its area and drops, in this order,
// the y axis title, the x axis title's own row, the legend, the statements
// and the title.
std::vector<std::string> textPlotLines(const PlotDescription& plot, const TextPlotOptions& options);
// The same with the curves from `curves`, each drawn as it comes, of which
// `outline` holds what CurveSource says.
std::vector<std::string> textPlotLines(const PlotDescription& outline,
                                       const TextPlotOptions& options, const CurveSource& curves);

// The lines, each ended by '\n'.
std::string renderTextPlot(const PlotDescription& plot, const TextPlotOptions& options);
std::string renderTextPlot(const PlotDescription& outline, const TextPlotOptions& options,
                           const CurveSource& curves);

}  // namespace keldran::plot
