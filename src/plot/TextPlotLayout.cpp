/*
 * Decides which lines the text plot keeps and where its labels and ticks fall. The steps in layOut
 * depend on each other: the rows are shared first because the y scale needs the grid's height, and
 * the y labels come before the x ticks because their margin sets the grid's width. The pass runs
 * with the x title on the label line and, if it does not fit there, once more with a row asked for
 * it. Each pass overwrites the rows, labels and ticks of the one before, while the statements are
 * gathered once.
 */
#include "plot/TextPlotLayout.h"

#include <algorithm>
#include <cmath>

#include "plot/PlotText.h"

namespace keldran::plot {
namespace {

std::vector<Statement> statementsOf(const PlotDescription& plot) {
    std::vector<Statement> statements;
    for (const TgOverlay& tg : plot.glassTransitions) {
        std::string text = cleanText(tg.label);
        // A label that is empty after cleaning makes no statement and so takes no row, though its
        // mark is still drawn in the plot.
        if (!text.empty()) statements.push_back(Statement{'*', text});
    }
    for (const CteOverlay& range : plot.cteRanges) {
        std::string text = cleanText(range.label);
        if (!text.empty()) statements.push_back(Statement{'=', text});
    }
    return statements;
}

// Lines other than the grid are granted in the order of their worth while
// the grid keeps at least half of the rows (and two at least).
void shareRows(TextPlan& plan, const PlotDescription& plot, int rows, bool xTitleOwnRow) {
    // 24 rows leave 12 to spare, 3 rows leave 1, for the axis alone. The inner min keeps a single
    // row from giving a negative spare.
    int spare = rows - std::min(rows, std::max(2, rows / 2));
    // A line that is not wanted uses up nothing, so its row goes to the next in turn. The order of
    // the calls below is the order of priority.
    auto grant = [&](bool wanted) {
        if (!wanted || spare == 0) return false;
        --spare;
        return true;
    };
    plan.axisRow = grant(true);
    plan.labelRow = grant(true);
    plan.title = grant(!cleanText(plot.title).empty());
    plan.statementCount = 0;
    // The size is tested before grant, so no row is spent once the last statement is in.
    while (plan.statementCount < static_cast<int>(plan.statements.size()) && grant(true)) {
        ++plan.statementCount;
    }
    plan.legend = grant(plot.series.size() >= 2);
    plan.xTitleRow = grant(xTitleOwnRow);
    plan.yTitle = grant(!cleanText(plot.yTitle).empty());
    // Rows not granted return to the grid: 24 rows with a title, one statement and a legend
    // besides axis and labels leave 19.
    plan.gridRows = rows - (plan.axisRow + plan.labelRow + plan.title + plan.statementCount +
                            plan.legend + plan.xTitleRow + plan.yTitle);
}

void placeYLabels(TextPlan& plan, const Interval& range, int columns) {
    // Four dots a row, counted downwards: the low end maps to the bottom edge, the high end to 0.
    plan.y = AxisMap{range.low, range.high, 4.0 * plan.gridRows, 0.0};
    // About one label in three rows, but two at least where the rows allow.
    int count = std::max(2, plan.gridRows / 3);
    AxisTicks ticks = roundTicks(range.low, range.high, count);
    // Round steps may give fewer ticks than asked for, so more are asked for until two appear or
    // the count reaches the grid's rows.
    while (ticks.values.size() < 2 && count < plan.gridRows) {
        ticks = roundTicks(range.low, range.high, ++count);
    }
    plan.yLabels.clear();
    int widest = 0;
    for (double value : ticks.values) {
        // The low end maps just past the last row, for 12 rows to 48 / 4 = 12, and the clamp
        // brings it back to 11.
        int row =
            std::clamp(static_cast<int>(std::floor(plan.y(value) / 4.0)), 0, plan.gridRows - 1);
        if (!plan.yLabels.empty() && plan.yLabels.back().first == row) continue;
        plan.yLabels.emplace_back(row, tickLabel(value, ticks.step));
        widest = std::max(widest, displayWidth(plan.yLabels.back().second));
    }
    plan.margin = widest + 1;
    // Labels may not take more than about half the width. With 10 columns and labels 6 wide,
    // margin 7 would leave 3, under the 5 required, so the labels go and margin 1 leaves a grid of
    // 9. Below 4 columns the axis goes as well.
    if (columns - plan.margin < std::max(columns / 2, 1)) {
        plan.yLabels.clear();
        plan.margin = columns >= 4 ? 1 : 0;
    }
    plan.gridColumns = columns - plan.margin;
}

// The tick labels centred under their ticks, or false when two would touch
// or one would leave the line.
bool placeXLabels(TextPlan& plan, const AxisTicks& ticks, int columns) {
    std::string row(static_cast<size_t>(columns), ' ');
    plan.xTickColumns.clear();
    int freeFrom = 0;
    for (double value : ticks.values) {
        int column =
            std::clamp(static_cast<int>(std::floor(plan.x(value) / 2.0)), 0, plan.gridColumns - 1);
        std::string label = tickLabel(value, ticks.step);
        int width = static_cast<int>(label.size());
        // With margin 5, a label 3 wide for column 10 starts at 14 and has its middle under the
        // tick at 15. freeFrom then becomes 18, which keeps a blank at 17; starting from 0, it
        // also refuses a label that would begin left of the line.
        int start = plan.margin + column - (width - 1) / 2;
        if (start < freeFrom || start + width > columns) return false;
        row.replace(static_cast<size_t>(start), label.size(), label);
        freeFrom = start + width + 1;
        plan.xTickColumns.push_back(column);
    }
    plan.labelText = row.substr(0, row.find_last_not_of(' ') + 1);
    return true;
}

void placeXTicks(TextPlan& plan, const Interval& range, int columns) {
    plan.x = AxisMap{range.low, range.high, 0.0, 2.0 * plan.gridColumns};
    // Tries fewer ticks until the labels fit. A failed try leaves some tick columns behind, hence
    // the clearing when none fits.
    for (int count = std::max(2, plan.gridColumns / 8); count >= 1; --count) {
        if (placeXLabels(plan, roundTicks(range.low, range.high, count), columns)) return;
    }
    plan.xTickColumns.clear();
    plan.labelText.clear();
}

// The x title at the right end of the label line, two columns clear of the
// last label; false when it does not fit there.
bool appendXTitle(TextPlan& plan, const std::string& xTitle, int columns) {
    int used = displayWidth(plan.labelText);
    int room = columns - (used > 0 ? used + 2 : 0);
    if (xTitle.empty()) return true;
    if (displayWidth(xTitle) > room) return false;
    // Pads so that the title ends in the last column: labels up to 60 and a title 10 wide in 80
    // columns get 10 spaces between them.
    plan.labelText += std::string(static_cast<size_t>(columns - used - displayWidth(xTitle)), ' ');
    plan.labelText += xTitle;
    return true;
}

void layOut(TextPlan& plan, const PlotDescription& plot, int columns, int rows, bool xTitleOwnRow) {
    PlotExtent extent = plotExtent(plot);
    shareRows(plan, plot, rows, xTitleOwnRow);
    placeYLabels(plan, extent.y, columns);
    placeXTicks(plan, extent.x, columns);
}

}  // namespace

const std::string* TextPlan::yLabelAt(int row) const {
    for (const auto& [labelRow, text] : yLabels) {
        // Points into yLabels, so it holds only while the plan lives and its labels are unchanged.
        if (labelRow == row) return &text;
    }
    return nullptr;
}

bool TextPlan::isXTickColumn(int column) const {
    return std::find(xTickColumns.begin(), xTickColumns.end(), column) != xTickColumns.end();
}

TextPlan planTextPlot(const PlotDescription& plot, int columns, int rows) {
    TextPlan plan;
    plan.statements = statementsOf(plot);
    std::string xTitle = cleanText(plot.xTitle);
    layOut(plan, plot, columns, rows, false);
    // Without a label row the x title is not placed at all. An empty title counts as placed and
    // asks for no row.
    if (!plan.labelRow || appendXTitle(plan, xTitle, columns)) return plan;
    // The whole layout is redone, since a row taken from the grid can change the y labels, their
    // margin and with it the x ticks.
    layOut(plan, plot, columns, rows, true);
    return plan;
}

}  // namespace keldran::plot
