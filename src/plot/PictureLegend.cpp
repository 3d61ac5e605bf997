/*
 * Finds the legend's place and draws it. The constructor sets a box of one size in each corner of
 * the frame, the curves' points inside each are counted as the curves come, and the box with the
 * fewest is the one to draw in. The box's size and the rows drawn in it rest on the same
 * measurements and pads, so a change to one side needs the same change in the other.
 */
#include <algorithm>
#include <vector>

#include "plot/ColumnDecimation.h"
#include "plot/PictureDrawing.h"
#include "plot/PlotPalette.h"

namespace keldran::plot {
namespace {

using Labels = std::vector<TextExtent>;

Labels legendLabels(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout) {
    // One entry per series, in order, even for an empty label: drawLegend uses the same index for
    // both.
    Labels labels;
    for (const PlotSeries& series : plot.series) {
        labels.push_back(canvas.measureText(series.label, {layout.style.font}));
    }
    return labels;
}

double rowHeight(const Labels& labels, const PictureLayout& layout) {
    // Starting from the font size gives rows a height even when every label is empty.
    double height = layout.style.font;
    for (const TextExtent& label : labels) height = std::max(height, label.height);
    return height;
}

double sampleLength(const PictureLayout& layout) {
    return layout.style.font * 2.0;
}

}  // namespace

LegendCorners::LegendCorners(Canvas& canvas, const PlotDescription& plot,
                             const PictureLayout& layout) {
    // With no corners set, count does nothing and freest returns none.
    if (plot.series.size() < 2) return;
    Labels labels = legendLabels(canvas, plot, layout);
    double widest = 0.0;
    for (const TextExtent& label : labels) widest = std::max(widest, label.width);
    // The three pads go before the sample line, between it and the label, and after the label.
    double width = widest + sampleLength(layout) + layout.style.pad * 3.0;
    double height =
        rowHeight(labels, layout) * static_cast<double>(labels.size()) + layout.style.pad;
    const Rect& frame = layout.frame;
    // The ticks point into the frame, so the box starts beyond their length.
    double inset = layout.style.tickLength + layout.style.pad;
    double left = frame.left + inset;
    double right = frame.right - inset - width;
    double top = frame.top + inset;
    double bottom = frame.bottom - inset - height;
    corners_ = {{left, top, left + width, top + height},
                {right, top, right + width, top + height},
                {right, bottom, right + width, bottom + height},
                {left, bottom, left + width, bottom + height}};
}

void LegendCorners::count(const std::vector<DevicePoint>& curve) {
    for (size_t i = 0; i < corners_.size(); ++i) {
        const Rect& box = corners_[i];
        // Counts add up over all curves. A break's NaN fails every comparison and is not counted;
        // a point on the box's edge is.
        counts_[i] += std::count_if(curve.begin(), curve.end(), [&](const DevicePoint& point) {
            return point.x >= box.left && point.x <= box.right && point.y >= box.top &&
                   point.y <= box.bottom;
        });
    }
}

std::optional<Rect> LegendCorners::freest() const {
    if (corners_.empty()) return std::nullopt;
    size_t best = 0;
    // Only a strictly lower count wins, so a tie keeps the earlier corner: counts 5, 0, 0, 3 give
    // the upper right.
    for (size_t i = 1; i < corners_.size(); ++i)
        if (counts_[i] < counts_[best]) best = i;
    return corners_[best];
}

void drawLegend(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout,
                const Rect& box) {
    const PictureStyle& style = layout.style;
    Labels labels = legendLabels(canvas, plot, layout);
    double row = rowHeight(labels, layout);
    Path outline;
    outline.rectangle(box);
    // Slightly see-through, so a curve beneath still shows faintly.
    canvas.fillAndStroke(outline, Paint{kWhite, 0.9},
                         Pen{{{0.6, 0.6, 0.6}}, style.lineWidth * 0.75});
    for (size_t i = 0; i < labels.size(); ++i) {
        // Half the pad lies above the first row and half below the last: with rows of 20 and a pad
        // of 10, three middles fall 15, 35 and 55 below the top of a box 70 high.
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
