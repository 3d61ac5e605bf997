#include <algorithm>
#include <vector>

#include "plot/ColumnDecimation.h"
#include "plot/PictureDrawing.h"
#include "plot/PlotPalette.h"

namespace keldran::plot {
namespace {

using Labels = std::vector<TextExtent>;

Labels legendLabels(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout) {
    Labels labels;
    for (const PlotSeries& series : plot.series) {
        labels.push_back(canvas.measureText(series.label, {layout.style.font}));
    }
    return labels;
}

double rowHeight(const Labels& labels, const PictureLayout& layout) {
    double height = layout.style.font;
    for (const TextExtent& label : labels) height = std::max(height, label.height);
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

std::optional<Rect> legendBox(Canvas& canvas, const PlotDescription& plot,
                              const PictureLayout& layout) {
    if (plot.series.size() < 2) return std::nullopt;
    Labels labels = legendLabels(canvas, plot, layout);
    double widest = 0.0;
    for (const TextExtent& label : labels) widest = std::max(widest, label.width);
    double width = widest + sampleLength(layout) + layout.style.pad * 3.0;
    double height =
        rowHeight(labels, layout) * static_cast<double>(labels.size()) + layout.style.pad;
    return freestCorner(plot, layout, width, height);
}

void drawLegend(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout,
                const Rect& box) {
    const PictureStyle& style = layout.style;
    Labels labels = legendLabels(canvas, plot, layout);
    double row = rowHeight(labels, layout);
    Path outline;
    outline.rectangle(box);
    canvas.fillAndStroke(outline, Paint{kWhite, 0.9},
                         Pen{{{0.6, 0.6, 0.6}}, style.lineWidth * 0.75});
    for (size_t i = 0; i < labels.size(); ++i) {
        double middle = box.top + style.pad / 2.0 + row * (static_cast<double>(i) + 0.5);
        Path sample;
        sample.moveTo(box.left + style.pad, middle);
        sample.lineTo(box.left + style.pad + sampleLength(layout), middle);
        canvas.stroke(sample,
                      Pen{{seriesColour(plot.series[i].colourIndex)}, style.lineWidth * 1.5});
        canvas.drawText(plot.series[i].label, {style.font},
                        {box.left + style.pad * 2.0 + sampleLength(layout), middle, 0.0, 0.5},
                        kBlack);
    }
}

}  // namespace keldran::plot
