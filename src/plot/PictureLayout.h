// Where the parts of a picture go: the frame of the plot area inside margins
// that hold the title, the axis titles and the tick labels, and the ticks
// that fit along each axis.
#pragma once

#include <string>
#include <vector>

#include "plot/AxisTicks.h"
#include "plot/PictureCanvas.h"
#include "plot/PlotDescription.h"
#include "plot/PlotExtent.h"

namespace keldran::plot {

// Sizes in device units, all in proportion to the picture.
struct PictureStyle {
    double font = 12.0;       // tick labels, axis titles, legend
    double titleFont = 14.0;  // the title, in bold
    double pad = 8.0;         // between the parts and around the edge
    double tickLength = 6.0;
    double lineWidth = 1.0;  // the frame and ticks; curves are 1.5 times it
};

struct PictureLayout {
    PictureStyle style;
    Rect frame;
    AxisMap x;
    AxisMap y;
    AxisTicks xTicks;
    AxisTicks yTicks;
    std::vector<std::string> xLabels;
    std::vector<std::string> yLabels;
};

// Text is measured on the canvas the picture is drawn on.
PictureLayout layoutPicture(Canvas& canvas, const PlotDescription& plot, double width,
                            double height);

}  // namespace keldran::plot
