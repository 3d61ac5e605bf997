#include "plot/PictureDrawing.h"

#include <cmath>

#include "plot/ColumnDecimation.h"
#include "plot/PictureText.h"
#include "plot/PlotPalette.h"

namespace keldran::plot {
namespace {

void clipToFrame(cairo_t* cairo, const Rect& frame) {
    cairo_rectangle(cairo, frame.left, frame.top, frame.width(), frame.height());
    cairo_clip(cairo);
}

// One path per series, so that the joins are drawn as joins and the stroke
// is a single operation however many points it has.
void drawSeries(cairo_t* cairo, const PlotSeries& series, const PictureLayout& layout) {
    std::vector<DevicePoint> curve = deviceCurve(series, layout.x, layout.y);
    bool penDown = false;
    for (const DevicePoint& point : curve) {
        if (isBreak(point)) {
            penDown = false;
        } else if (penDown) {
            cairo_line_to(cairo, point.x, point.y);
        } else {
            cairo_move_to(cairo, point.x, point.y);
            penDown = true;
        }
    }
    Rgb colour = seriesColour(series.colourIndex);
    cairo_set_source_rgb(cairo, colour.red, colour.green, colour.blue);
    cairo_set_line_width(cairo, layout.style.lineWidth * 1.5);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cairo);
}

// Ticks point inwards on all four sides, as in most journals' figures.
void drawFrameAndTicks(cairo_t* cairo, const PictureLayout& layout) {
    const Rect& frame = layout.frame;
    double tick = layout.style.tickLength;
    cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
    cairo_set_line_width(cairo, layout.style.lineWidth);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_BUTT);
    cairo_rectangle(cairo, frame.left, frame.top, frame.width(), frame.height());
    for (double value : layout.xTicks.values) {
        double x = layout.x(value);
        cairo_move_to(cairo, x, frame.bottom);
        cairo_line_to(cairo, x, frame.bottom - tick);
        cairo_move_to(cairo, x, frame.top);
        cairo_line_to(cairo, x, frame.top + tick);
    }
    for (double value : layout.yTicks.values) {
        double y = layout.y(value);
        cairo_move_to(cairo, frame.left, y);
        cairo_line_to(cairo, frame.left + tick, y);
        cairo_move_to(cairo, frame.right, y);
        cairo_line_to(cairo, frame.right - tick, y);
    }
    cairo_stroke(cairo);
}

void drawTickLabels(cairo_t* cairo, const PictureLayout& layout) {
    const Rect& frame = layout.frame;
    const PictureStyle& style = layout.style;
    for (size_t i = 0; i < layout.xTicks.values.size(); ++i) {
        TextLayout label(cairo, layout.xLabels[i], style.font);
        label.draw(cairo, layout.x(layout.xTicks.values[i]), frame.bottom + style.pad / 2.0, 0.5,
                   0.0);
    }
    for (size_t i = 0; i < layout.yTicks.values.size(); ++i) {
        TextLayout label(cairo, layout.yLabels[i], style.font);
        label.draw(cairo, frame.left - style.pad / 2.0, layout.y(layout.yTicks.values[i]), 1.0,
                   0.5);
    }
}

void drawTitles(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout,
                double height) {
    const Rect& frame = layout.frame;
    const PictureStyle& style = layout.style;
    double middleX = (frame.left + frame.right) / 2.0;
    TextLayout(cairo, plot.title, style.titleFont, true)
        .draw(cairo, middleX, style.pad * 1.5, 0.5, 0.0);
    TextLayout(cairo, plot.xTitle, style.font)
        .draw(cairo, middleX, height - style.pad * 1.5, 0.5, 1.0);
    TextLayout(cairo, plot.yTitle, style.font)
        .drawTurned(cairo, style.pad * 1.5, (frame.top + frame.bottom) / 2.0, 0.5, 0.0);
}

}  // namespace

void drawPlot(cairo_t* cairo, const PlotDescription& plot, double width, double height) {
    PictureLayout layout = layoutPicture(cairo, plot, width, height);
    cairo_set_source_rgb(cairo, 1.0, 1.0, 1.0);
    cairo_paint(cairo);

    cairo_save(cairo);
    clipToFrame(cairo, layout.frame);
    drawCteShading(cairo, plot, layout);
    for (const PlotSeries& series : plot.series) drawSeries(cairo, series, layout);
    drawOverlayLines(cairo, plot, layout);
    cairo_restore(cairo);

    drawFrameAndTicks(cairo, layout);
    drawTickLabels(cairo, layout);
    drawTitles(cairo, plot, layout, height);
    std::optional<Rect> legend = legendBox(cairo, plot, layout);
    std::vector<Rect> taken;
    if (legend) taken.push_back(*legend);
    drawOverlayLabels(cairo, plot, layout, taken);
    if (legend) drawLegend(cairo, plot, layout, *legend);
}

}  // namespace keldran::plot
