// Curves reduced to the device's columns before they are drawn: 32767 points
// across 1000 pixels draw as a few thousand without losing a peak.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "plot/PlotDescription.h"
#include "plot/PlotExtent.h"

namespace keldran::plot {

struct DevicePoint {
    double x = 0.0;
    double y = 0.0;
};

// Each run of consecutive points that fall in one unit column (floor of x)
// keeps its first, lowest, highest and last point, in the order they came,
// each once. A non-finite point ends the line: the result carries one NaN
// point for each break between drawn points.
std::vector<DevicePoint> decimateToColumns(std::span<const DevicePoint> points);

// A series mapped to device coordinates and decimated. Coordinates are held
// within +-1e6 so that no renderer overflows on a wild value.
std::vector<DevicePoint> deviceCurve(const PlotSeries& series, const AxisMap& x, const AxisMap& y);

// The points of a decimated curve that a round pen's trace needs. Where the
// noise moves every point to another column and back, column runs are one
// point long; here a run lasts while its points stay within two columns and
// two rows of its first, and keeps, in their order, its first and last point,
// each of its columns' lowest and highest point, each of its rows' leftmost
// and rightmost, and its extremes along both diagonals: the outline of a
// trace whose inside the pen covers over and over. Every point kept is one
// of `curve`'s; breaks stay.
std::vector<DevicePoint> penPoints(std::span<const DevicePoint> curve);

bool isBreak(const DevicePoint& point);

}  // namespace keldran::plot
