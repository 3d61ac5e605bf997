/*
 * Divides a picture's area into margins and frame, and chooses the ticks. The order matters: the
 * frame's height sets the number of y ticks, the width of their labels sets the left edge, and
 * only then is there a width to fit the x ticks into. The axis maps come last, from the final
 * edges.
 */
#include "plot/PictureLayout.h"

#include <algorithm>
#include <cmath>

namespace keldran::plot {
namespace {

PictureStyle styleFor(double width, double height) {
    double font = std::clamp(std::min(width, height) / 45.0, 6.0, 64.0);
    return PictureStyle{font, font * 1.25, font * 0.6, font * 0.45, std::max(font / 14.0, 0.5)};
}

std::vector<std::string> labelsOf(const AxisTicks& ticks) {
    std::vector<std::string> labels;
    for (double value : ticks.values) labels.push_back(tickLabel(value, ticks.step, true));
    return labels;
}

double widestLabel(Canvas& canvas, const std::vector<std::string>& labels, double font) {
    double widest = 0.0;
    for (const std::string& label : labels) {
        widest = std::max(widest, canvas.measureText(label, {font}).width);
    }
    return widest;
}

double lineHeight(Canvas& canvas, const std::string& text, double font, bool bold = false) {
    TextExtent extent = canvas.measureText(text, {font, bold});
    // Zero tells layoutPicture that the text is absent, so that it leaves out the gap beside it
    // too.
    return extent.empty ? 0.0 : extent.height;
}

// Fewer ticks until the widest label, with a gap of two ems, fits between two.
void fitXTicks(Canvas& canvas, PictureLayout& layout, const Interval& range) {
    double em = layout.style.font;
    // Starts from one tick per four ems, so a frame 1000 wide with an em of 20 first asks for 12.
    // The loop ends at 2 even if the labels still don't fit; the layout keeps the last ticks and
    // labels tried.
    for (int count = std::max(static_cast<int>(layout.frame.width() / (em * 4.0)), 2);; --count) {
        layout.xTicks = roundTicks(range.low, range.high, count);
        layout.xLabels = labelsOf(layout.xTicks);
        // Device units between neighbouring ticks. The range must not be empty, as its length
        // divides here.
        double spacing = layout.frame.width() / (range.high - range.low) * layout.xTicks.step;
        if (count <= 2 || widestLabel(canvas, layout.xLabels, em) + 2.0 * em <= spacing) return;
    }
}

}  // namespace

PictureLayout layoutPicture(Canvas& canvas, const PlotDescription& plot, double width,
                            double height) {
    PictureLayout layout;
    PictureStyle& style = layout.style;
    style = styleFor(width, height);
    PlotExtent extent = plotExtent(plot);
    double labelHeight = lineHeight(canvas, "0123456789", style.font);
    double titleHeight = lineHeight(canvas, plot.title, style.titleFont, true);
    double xTitleHeight = lineHeight(canvas, plot.xTitle, style.font);
    double yTitleHeight = lineHeight(canvas, plot.yTitle, style.font);

    Rect& frame = layout.frame;
    frame.top = std::round(style.pad * 1.5 + (titleHeight > 0 ? titleHeight + style.pad : 0.0));
    frame.bottom = std::round(height - style.pad * 1.5 - labelHeight - style.pad / 2.0 -
                              (xTitleHeight > 0 ? xTitleHeight + style.pad / 2.0 : 0.0));
    // In a very small picture the margins can use up the whole height; one unit is kept so that
    // the frame never turns over.
    frame.bottom = std::max(frame.bottom, frame.top + 1.0);
    int yCount = std::max(static_cast<int>(frame.height() / (style.font * 3.0)), 2);
    layout.yTicks = roundTicks(extent.y.low, extent.y.high, yCount);
    layout.yLabels = labelsOf(layout.yTicks);

    frame.left = std::round(style.pad * 1.5 + (yTitleHeight > 0 ? yTitleHeight + style.pad : 0.0) +
                            widestLabel(canvas, layout.yLabels, style.font) + style.pad / 2.0);
    // Room for half of the last x label, which is centred on its tick.
    frame.right = std::round(width - style.pad * 1.5 - style.font * 1.5);
    frame.right = std::max(frame.right, frame.left + 1.0);
    fitXTicks(canvas, layout, extent.x);

    // Frame lines through pixel centres stay crisp in PNG.
    for (double* edge : {&frame.left, &frame.top, &frame.right, &frame.bottom}) *edge += 0.5;
    layout.x = AxisMap{extent.x.low, extent.x.high, frame.left, frame.right};
    // Device y grows downwards, so the low end of the axis maps to the frame's bottom.
    layout.y = AxisMap{extent.y.low, extent.y.high, frame.bottom, frame.top};
    return layout;
}

}  // namespace keldran::plot
