// Many data sets in one plot: each is read twice, first for its extent and
// its analysis, then for its curve while that is drawn, so that memory holds
// one data set's samples however many are plotted.
#pragma once

#include <functional>
#include <vector>

#include "cli/PlotFigure.h"
#include "plot/PlotDescription.h"

namespace keldran {

// Keeps the samples that set the figure's extent (the lowest and highest x
// and y of the drawn points) and the last one (the time axis' unit), and of
// the analysed samples the coldest and the hottest (the overlays' span).
void keepExtentSamples(FigureDataSet& set, const FigureAxes& axes);

// The curves of a figure built from sets cut down so, each from its data
// set's samples read again (not --y alpha, whose curves come from the
// analysis).
class CurvesReadAgain {
  public:
    using Reader = std::function<std::vector<SamplePoint>(size_t set)>;

    CurvesReadAgain(const std::vector<FigureDataSet>& sets, const FigureBuild& figure,
                    const FigureAxes& axes, Reader read);

    const plot::PlotSeries& operator()(size_t series);

  private:
    const std::vector<FigureDataSet>& sets_;
    const FigureBuild& figure_;
    FigureAxes axes_;
    Reader read_;
    bool minutes_;
    plot::PlotSeries current_;
};

}  // namespace keldran
