// How the text plot shares its rows and columns: which lines it keeps, how
// wide the y labels are, where the ticks fall.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plot/AxisTicks.h"
#include "plot/PlotDescription.h"
#include "plot/PlotExtent.h"

namespace keldran::plot {

// A value stated under the plot, after the glyph that marks it in the plot.
struct Statement {
    char glyph;
    std::string text;  // cleaned
};

struct TextPlan {
    bool title = false;
    bool yTitle = false;
    bool axisRow = false;
    bool labelRow = false;
    bool xTitleRow = false;
    bool legend = false;
    std::vector<Statement> statements;  // all of them; the first statementCount are shown
    int statementCount = 0;

    int gridRows = 1;
    int gridColumns = 1;
    int margin = 0;  // the y labels and the axis, left of the grid
    AxisMap x;       // axis units to dots
    AxisMap y;
    std::vector<std::pair<int, std::string>> yLabels;  // grid row, label
    std::vector<int> xTickColumns;                     // grid columns
    std::string labelText;  // the x tick labels, then the x title when it fits there

    const std::string* yLabelAt(int row) const;
    bool isXTickColumn(int column) const;
};

// For columns and rows of at least 1.
TextPlan planTextPlot(const PlotDescription& plot, int columns, int rows);

}  // namespace keldran::plot
