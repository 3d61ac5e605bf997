#include <algorithm>
#include <memory>
#include <vector>

#include "plot/ColumnDecimation.h"
#include "plot/PictureDrawing.h"
#include "plot/PictureText.h"
#include "plot/PlotPalette.h"

namespace keldran::plot {
namespace {

using Labels = std::vector<std::unique_ptr<TextLayout>>;

Labels legendLabels(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout) {
    Labels labels;
    for (const PlotSeries& series : plot.series) {
        labels.push_back(std::make_unique<TextLayout>(cairo, series.label, layout.style.font));
    }
    return labels;
}

double rowHeight(const Labels& labels, const PictureLayout& layout) {
    double height = layout.style.font;
    for (const auto& label : labels) height = std::max(height, label->height());
    return height;
}

double sampleLength(const PictureLayout& layout) {
    return layout.style.font * 2.0;
}

long pointsWithin(const Rect& box, const std::vector<std::vector<DevicePoint>>& curves) {
    long count = 0;
    for (const auto& curve : curves) {
        count += std::count_if(curve.begin(), curve.end(), [&](const DevicePoint& point) {
            return point.x >= box.left && point.x <= box.right && point.y >= box.top &&
                   point.y <= box.bottom;
        });
    }
    return count;
}

// Upper left first: the free corner of a rising expansion curve.
Rect freestCorner(const PlotDescription& plot, const PictureLayout& layout, double width,
                  double height) {
    std::vector<std::vector<DevicePoint>> curves;
    for (const PlotSeries& series : plot.series) {
        curves.push_back(deviceCurve(series, layout.x, layout.y));
    }
    const Rect& frame = layout.frame;
    double inset = layout.style.tickLength + layout.style.pad;
    double left = frame.left + inset;
    double right = frame.right - inset - width;
    double top = frame.top + inset;
    double bottom = frame.bottom - inset - height;
    const Rect corners[4] = {{left, top, left + width, top + height},
                             {right, top, right + width, top + height},
                             {right, bottom, right + width, bottom + height},
                             {left, bottom, left + width, bottom + height}};
    const Rect* best = &corners[0];
    long fewest = pointsWithin(corners[0], curves);
    for (const Rect& corner : corners) {
        long count = pointsWithin(corner, curves);
        if (count < fewest) {
            fewest = count;
            best = &corner;
        }
    }
    return *best;
}

}  // namespace

std::optional<Rect> legendBox(cairo_t* cairo, const PlotDescription& plot,
                              const PictureLayout& layout) {
    if (plot.series.size() < 2) return std::nullopt;
    Labels labels = legendLabels(cairo, plot, layout);
    double widest = 0.0;
    for (const auto& label : labels) widest = std::max(widest, label->width());
    double width = widest + sampleLength(layout) + layout.style.pad * 3.0;
    double height =
        rowHeight(labels, layout) * static_cast<double>(labels.size()) + layout.style.pad;
    return freestCorner(plot, layout, width, height);
}

void drawLegend(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout,
                const Rect& box) {
    const PictureStyle& style = layout.style;
    Labels labels = legendLabels(cairo, plot, layout);
    double row = rowHeight(labels, layout);
    cairo_save(cairo);
    cairo_set_source_rgba(cairo, 1.0, 1.0, 1.0, 0.9);
    cairo_rectangle(cairo, box.left, box.top, box.width(), box.height());
    cairo_fill_preserve(cairo);
    cairo_set_source_rgb(cairo, 0.6, 0.6, 0.6);
    cairo_set_line_width(cairo, style.lineWidth * 0.75);
    cairo_stroke(cairo);
    cairo_set_line_width(cairo, style.lineWidth * 1.5);
    for (size_t i = 0; i < labels.size(); ++i) {
        double middle = box.top + style.pad / 2.0 + row * (static_cast<double>(i) + 0.5);
        Rgb colour = seriesColour(plot.series[i].colourIndex);
        cairo_set_source_rgb(cairo, colour.red, colour.green, colour.blue);
        cairo_move_to(cairo, box.left + style.pad, middle);
        cairo_line_to(cairo, box.left + style.pad + sampleLength(layout), middle);
        cairo_stroke(cairo);
        cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
        labels[i]->draw(cairo, box.left + style.pad * 2.0 + sampleLength(layout), middle, 0.0, 0.5);
    }
    cairo_restore(cairo);
}

}  // namespace keldran::plot
