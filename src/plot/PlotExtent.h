// The data's extent on both axes and the linear map from axis units to
// device coordinates (pixels, points or braille dots).
#pragma once

#include "plot/PlotDescription.h"

namespace keldran::plot {

struct Interval {
    double low = 0.0;
    double high = 1.0;
};

struct PlotExtent {
    Interval x;
    Interval y;
};

// Every finite point of every series, the CTE ranges and the Tg markers, with
// a margin so that no curve runs on the frame (2 % of the span across, 5 %
// up and down). Never empty: a single value widens to a small span around it,
// and a plot without a finite point spans 0 to 1 on both axes.
PlotExtent plotExtent(const PlotDescription& plot);

// Maps [low, high] of an axis onto [from, to] of the device (to may be less
// than from: device y grows downwards).
struct AxisMap {
    double low = 0.0;
    double high = 1.0;
    double from = 0.0;
    double to = 1.0;

    double operator()(double value) const {
        return from + (value - low) * (to - from) / (high - low);
    }
};

}  // namespace keldran::plot
