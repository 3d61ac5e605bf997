// Many data sets in one text plot: each is cut down, while it is read, to the
// samples its curve can show, so that memory does not grow with the samples.
#pragma once

#include "cli/PlotFigure.h"
#include "plot/PlotExtent.h"

namespace keldran {

// Keeps the samples that set the figure's extent (the lowest and highest x
// and y of the drawn points) and the last one (the time axis' unit), and of
// the analysed samples the coldest and the hottest (the overlays' span).
void keepExtentSamples(FigureDataSet& set, const FigureAxes& axes);

// Keeps the samples whose curve draws the same with these device maps, and
// those that set the extent.
void keepDrawnSamples(FigureDataSet& set, const FigureAxes& axes, bool minutes,
                      const plot::AxisMap& x, const plot::AxisMap& y);

}  // namespace keldran
