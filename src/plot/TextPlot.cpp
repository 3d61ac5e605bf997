/*
 * Turns a plot description into lines of terminal text. A TextPlan is made first and fixes the
 * grid size, the axis maps and which lines are kept. The curves and analysis marks are then drawn
 * on one braille canvas of that size, and the lines are put together from top to bottom as the
 * plan says. Canvas and lines use the same plan, so a row the plan counts has to be written
 * exactly once, or the number of lines no longer matches the rows asked for.
 */
#include "plot/TextPlot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plot/AxisTicks.h"
#include "plot/BrailleCanvas.h"
#include "plot/ColumnDecimation.h"
#include "plot/PlotExtent.h"
#include "plot/PlotPalette.h"
#include "plot/PlotText.h"
#include "plot/TextPlotLayout.h"

namespace keldran::plot {
namespace {

constexpr const char* kReset = "\x1b[0m";

// A series' cells are owned by its palette slot, so that equal colours join.
int paletteSlot(int colourIndex) {
    // The remainder of a negative index is negative in C++, hence the addition and second
    // remainder. Were the palette 8 long, -1 would give slot 7 and 9 slot 1.
    return ((colourIndex % kPaletteSize) + kPaletteSize) % kPaletteSize;
}

std::string sgrFor(int owner) {
    if (owner == kOverlayOwner) return "\x1b[1m";
    return "\x1b[" + std::string(seriesAnsiColour(owner)) + "m";
}

// Appends text in the owner's colour, switching only when the colour changes.
class ColouredLine {
  public:
    explicit ColouredLine(bool colour) : colour_(colour) {}

    void add(const std::string& text, int owner = kNoOwner) {
        // Without colour current_ stays at kNoOwner, so neither this method nor finish writes an
        // escape sequence.
        if (colour_ && owner != current_) {
            // SGR attributes add up: without a reset between owners the overlay's bold would carry
            // on into the next series' cells.
            if (current_ != kNoOwner) line_ += kReset;
            if (owner != kNoOwner) line_ += sgrFor(owner);
            current_ = owner;
        }
        line_ += text;
    }

    // Closes an open colour so that it does not run on into the next line. The text is moved out,
    // so call this once, at the end.
    std::string finish() {
        if (current_ != kNoOwner) line_ += kReset;
        current_ = kNoOwner;
        return std::move(line_);
    }

  private:
    bool colour_;
    int current_ = kNoOwner;
    std::string line_;
};

// Drawn in layers: the curves, then the fits and tangents, then the Tg marks. The marks have a
// loop of their own so that the tangents of a later transition are not drawn after an earlier
// mark.
BrailleCanvas drawCanvas(const PlotDescription& plot, const TextPlan& plan,
                         const CurveSource& curves) {
    BrailleCanvas canvas(plan.gridColumns, plan.gridRows);
    for (size_t i = 0; i < plot.series.size(); ++i) {
        // Curve and colour are matched by index alone, so `curves` has to number its curves as
        // plot.series does.
        canvas.drawCurve(deviceCurve(curves(i), plan.x, plan.y),
                         paletteSlot(plot.series[i].colourIndex));
    }
    // Clamps x to the axis before working out y, so a shortened end still lies on the line: with
    // slope 2, intercept 1 and xFrom -5 on an axis starting at 0, the end is (0, 1). A line wholly
    // outside the axis shrinks to a point at its edge. y is not clamped here.
    auto lineEnds = [&](const PlotLine& line) {
        double from = std::clamp(line.xFrom, plan.x.low, plan.x.high);
        double to = std::clamp(line.xTo, plan.x.low, plan.x.high);
        return std::pair{DevicePoint{plan.x(from), plan.y(line.slope * from + line.intercept)},
                         DevicePoint{plan.x(to), plan.y(line.slope * to + line.intercept)}};
    };
    for (const CteOverlay& range : plot.cteRanges) {
        auto [from, to] = lineEnds(range.fit);
        canvas.drawSegment(from, to, kOverlayOwner);
    }
    for (const TgOverlay& tg : plot.glassTransitions) {
        for (const PlotLine* tangent : {&tg.below, &tg.above}) {
            auto [from, to] = lineEnds(*tangent);
            canvas.drawSegment(from, to, kOverlayOwner, true);
        }
    }
    for (const TgOverlay& tg : plot.glassTransitions) {
        canvas.markCell(plan.x(tg.x), plan.y(tg.y), '*', kOverlayOwner);
    }
    return canvas;
}

std::string padLeft(const std::string& text, int width) {
    // Counts display columns, not bytes. The max stops a text wider than `width` from giving a
    // negative count, which the cast would make huge; such a text comes back uncut.
    return std::string(static_cast<size_t>(std::max(width - displayWidth(text), 0)), ' ') + text;
}

std::string gridLine(const BrailleCanvas& canvas, const TextPlan& plan, int row, bool colour) {
    ColouredLine line(colour);
    if (plan.margin > 0) {
        const std::string* label = plan.yLabelAt(row);
        // The label is padded to margin - 1 and the axis takes the last column: with margin 5,
        // "10" becomes two spaces, "10" and "+". With margin 1 just the axis character is left.
        line.add(padLeft(label ? *label : "", plan.margin - 1) + (label ? "+" : "|"));
    }
    // Blank cells at the right end are left out, so a row without dots ends at the axis.
    int end = plan.gridColumns;
    while (end > 0 && canvas.cellText(end - 1, row) == " ") --end;
    for (int column = 0; column < end; ++column) {
        std::string text = canvas.cellText(column, row);
        // A blank cell has no owner, which ends the colour before a gap instead of carrying it
        // across.
        line.add(text, text == " " ? kNoOwner : canvas.cellOwner(column, row));
    }
    return line.finish();
}

bool inCteRange(const PlotDescription& plot, const TextPlan& plan, int column) {
    for (const CteOverlay& range : plot.cteRanges) {
        // plan.x gives dots, two to a cell, so halving gives cell units. A column counts as soon
        // as part of it is covered: a range from 3.5 to 5.0 takes columns 3 and 4, but not 5,
        // which it merely touches. The ends may come in either order.
        double from = plan.x(std::min(range.xFrom, range.xTo)) / 2.0;
        double to = plan.x(std::max(range.xFrom, range.xTo)) / 2.0;
        if (column + 1 > from && column < to) return true;
    }
    return false;
}

std::string axisLine(const PlotDescription& plot, const TextPlan& plan, bool colour) {
    ColouredLine line(colour);
    if (plan.margin > 0) line.add(std::string(static_cast<size_t>(plan.margin - 1), ' ') + "+");
    for (int column = 0; column < plan.gridColumns; ++column) {
        // Ticks are tested first, so a tick inside a CTE range stays visible as '+'.
        if (plan.isXTickColumn(column)) {
            line.add("+");
        } else if (inCteRange(plot, plan, column)) {
            line.add("=", kOverlayOwner);
        } else {
            line.add("-");
        }
    }
    return line.finish();
}

std::string legendLine(const PlotDescription& plot, int columns, bool colour) {
    ColouredLine line(colour);
    int width = 0;
    for (const PlotSeries& series : plot.series) {
        std::string label = cleanText(series.label);
        // An entry is two sample cells, a space and the label, with two columns between entries.
        // Labels 4 and 5 wide need 7 + 10 = 17 columns; with 16, the second is dropped along with
        // those after it, even if a shorter one would fit.
        int needed = (width > 0 ? 2 : 0) + 3 + displayWidth(label);
        if (width + needed > columns) break;
        if (width > 0) line.add("  ");
        line.add("\u2836\u2836", paletteSlot(series.colourIndex));
        line.add(" " + label);
        width += needed;
    }
    return line.finish();
}

// The mark's glyph in the marks' colour, then the label.
std::string statementLine(const Statement& statement, int columns, bool colour) {
    ColouredLine line(colour);
    // Glyph, space and one character need three columns; below that the text stands alone, without
    // glyph or colour.
    if (columns < 3) return fitToWidth(statement.text, columns);
    line.add(std::string(1, statement.glyph), kOverlayOwner);
    line.add(" " + fitToWidth(statement.text, columns - 2));
    return line.finish();
}

std::string centred(const std::string& text, int columns) {
    std::string fitted = fitToWidth(text, columns);
    // An odd column left over falls to the right: a title 7 wide in 10 columns gets one space
    // before it.
    return std::string(static_cast<size_t>((columns - displayWidth(fitted)) / 2), ' ') + fitted;
}

}  // namespace

std::vector<std::string> textPlotLines(const PlotDescription& plot,
                                       const TextPlotOptions& options) {
    return textPlotLines(plot, options, curvesOf(plot));
}

std::vector<std::string> textPlotLines(const PlotDescription& plot, const TextPlotOptions& asked,
                                       const CurveSource& curves) {
    TextPlotOptions options = asked;
    options.columns = std::min(options.columns, kLargestTextPlotSide);
    options.rows = std::min(options.rows, kLargestTextPlotSide);
    std::vector<std::string> lines;
    if (options.rows < 1 || options.columns < 1) {
        // With no columns the caller still gets as many lines as rows, all empty; negative rows
        // give none.
        lines.assign(static_cast<size_t>(std::max(options.rows, 0)), "");
        return lines;
    }
    TextPlan plan = planTextPlot(plot, options.columns, options.rows);
    BrailleCanvas canvas = drawCanvas(plot, plan, curves);
    int columns = options.columns;
    if (plan.title) lines.push_back(centred(cleanText(plot.title), columns));
    if (plan.yTitle) lines.push_back(fitToWidth(cleanText(plot.yTitle), columns));
    // The grid takes the rows that shareRows did not grant to the lines around it, so the pushes
    // here add up to options.rows.
    for (int row = 0; row < plan.gridRows; ++row) {
        lines.push_back(gridLine(canvas, plan, row, options.colour));
    }
    if (plan.axisRow) lines.push_back(axisLine(plot, plan, options.colour));
    if (plan.labelRow) lines.push_back(plan.labelText);
    if (plan.xTitleRow)
        lines.push_back(padLeft(fitToWidth(cleanText(plot.xTitle), columns), columns));
    for (int i = 0; i < plan.statementCount; ++i) {
        lines.push_back(
            statementLine(plan.statements[static_cast<size_t>(i)], columns, options.colour));
    }
    if (plan.legend) lines.push_back(legendLine(plot, columns, options.colour));
    return lines;
}

std::string renderTextPlot(const PlotDescription& plot, const TextPlotOptions& options) {
    return renderTextPlot(plot, options, curvesOf(plot));
}

std::string renderTextPlot(const PlotDescription& outline, const TextPlotOptions& options,
                           const CurveSource& curves) {
    std::string text;
    for (const std::string& line : textPlotLines(outline, options, curves)) text += line + "\n";
    return text;
}

}  // namespace keldran::plot
