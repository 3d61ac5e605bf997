#include "plot/PictureDrawing.h"

#include <cmath>

#include "plot/ColumnDecimation.h"
#include "plot/PlotPalette.h"

namespace keldran::plot {
namespace {

// One path per series, so that the joins are drawn as joins and the stroke
// is a single operation however many points it has. A stroke's time grows
// faster than its points where it crosses itself: the pen is given only the
// points its trace needs.
void drawCurve(Canvas& canvas, const std::vector<DevicePoint>& curve, int colourIndex,
               const PictureLayout& layout) {
    const std::vector<DevicePoint> points = penPoints(curve);
    Path path;
    path.reserve(points.size());
    bool penDown = false;
    for (const DevicePoint& point : points) {
        if (isBreak(point)) {
            penDown = false;
        } else if (penDown) {
            path.lineTo(point.x, point.y);
        } else {
            path.moveTo(point.x, point.y);
            penDown = true;
        }
    }
    Pen pen{{seriesColour(colourIndex)}, layout.style.lineWidth * 1.5, LineCap::Round, true};
    canvas.stroke(path, pen);
}

// Ticks point inwards on all four sides, as in most journals' figures.
void drawFrameAndTicks(Canvas& canvas, const PictureLayout& layout) {
    const Rect& frame = layout.frame;
    double tick = layout.style.tickLength;
    Path path;
    path.rectangle(frame);
    for (double value : layout.xTicks.values) {
        double x = layout.x(value);
        path.moveTo(x, frame.bottom);
        path.lineTo(x, frame.bottom - tick);
        path.moveTo(x, frame.top);
        path.lineTo(x, frame.top + tick);
    }
    for (double value : layout.yTicks.values) {
        double y = layout.y(value);
        path.moveTo(frame.left, y);
        path.lineTo(frame.left + tick, y);
        path.moveTo(frame.right, y);
        path.lineTo(frame.right - tick, y);
    }
    canvas.stroke(path, Pen{{kBlack}, layout.style.lineWidth});
}

void drawTickLabels(Canvas& canvas, const PictureLayout& layout) {
    const Rect& frame = layout.frame;
    const PictureStyle& style = layout.style;
    for (size_t i = 0; i < layout.xTicks.values.size(); ++i) {
        canvas.drawText(
            layout.xLabels[i], {style.font},
            {layout.x(layout.xTicks.values[i]), frame.bottom + style.pad / 2.0, 0.5, 0.0}, kBlack);
    }
    for (size_t i = 0; i < layout.yTicks.values.size(); ++i) {
        canvas.drawText(layout.yLabels[i], {style.font},
                        {frame.left - style.pad / 2.0, layout.y(layout.yTicks.values[i]), 1.0, 0.5},
                        kBlack);
    }
}

void drawTitles(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout,
                double height) {
    const Rect& frame = layout.frame;
    const PictureStyle& style = layout.style;
    double middleX = (frame.left + frame.right) / 2.0;
    canvas.drawText(plot.title, {style.titleFont, true}, {middleX, style.pad * 1.5, 0.5, 0.0},
                    kBlack);
    canvas.drawText(plot.xTitle, {style.font}, {middleX, height - style.pad * 1.5, 0.5, 1.0},
                    kBlack);
    canvas.drawText(plot.yTitle, {style.font},
                    {style.pad * 1.5, (frame.top + frame.bottom) / 2.0, 0.5, 0.0, true}, kBlack);
}

}  // namespace

void drawPlot(Canvas& canvas, const PlotDescription& plot, double width, double height) {
    drawPlot(canvas, plot, curvesOf(plot), width, height);
}

// What is drawn of a curve is known once it is: the legend and the labels
// that keep clear of the curves take their places after the last.
void drawPlot(Canvas& canvas, const PlotDescription& plot, const CurveSource& curves, double width,
              double height) {
    PictureLayout layout = layoutPicture(canvas, plot, width, height);
    LegendCorners corners(canvas, plot, layout);
    TgLabelPlaces tgPlaces(canvas, plot, layout);
    canvas.paintAll(kWhite);

    canvas.beginClip(layout.frame);
    drawCteShading(canvas, plot, layout);
    for (size_t i = 0; i < plot.series.size(); ++i) {
        const PlotSeries& series = curves(i);
        const std::vector<DevicePoint> curve = deviceCurve(series, layout.x, layout.y);
        drawCurve(canvas, curve, plot.series[i].colourIndex, layout);
        corners.count(curve);
        tgPlaces.lookAt(series);
    }
    drawOverlayLines(canvas, plot, layout);
    canvas.endClip();

    drawFrameAndTicks(canvas, layout);
    drawTickLabels(canvas, layout);
    drawTitles(canvas, plot, layout, height);
    std::optional<Rect> legend = corners.freest();
    std::vector<Rect> taken;
    if (legend) taken.push_back(*legend);
    drawOverlayLabels(canvas, plot, layout, taken, tgPlaces);
    if (legend) drawLegend(canvas, plot, layout, *legend);
}

}  // namespace keldran::plot
