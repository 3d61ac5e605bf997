// From data sets and their analysis to what the plot draws: the axes'
// quantities and units, one series per data set, the CTE and Tg overlays.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/DataSetAnalysis.h"
#include "dataset/SampleScaling.h"
#include "plot/PlotDescription.h"

namespace keldran {

struct FigureAxes {
    bool timeOnX = false;    // --x time (else temperature)
    bool strainOnY = false;  // --y strain (else length change)
    bool alphaOnY = false;   // --y alpha: alpha(T) from the analysis's samples
    bool celsius = false;    // temperatures in degrees Celsius
};

struct FigureDataSet {
    std::string fileName;        // the header file as named, UTF-8
    std::string sampleName;      // UTF-8, trimmed
    double initialLengthUm = 0;  // --length, or the header's
    std::vector<SamplePoint> samples;
    std::optional<analysis::DataSetAnalysis> analysis;
};

struct FigureBuild {
    plot::PlotDescription plot;
    std::vector<std::string> warnings;  // an empty data set, strain without L0, ...
    int status = 0;                     // 1 when part of what was asked cannot be shown
    std::vector<size_t> seriesSets;     // the data set of each series
};

// Whether the time axis counts minutes (a long run) rather than seconds.
bool timeInMinutes(const std::vector<FigureDataSet>& sets);

// One data set's samples on the axes, point by point (not --y alpha).
plot::PlotSeries curveOf(const FigureDataSet& set, const FigureAxes& axes, bool minutes);

FigureBuild buildFigure(const std::vector<FigureDataSet>& sets, const FigureAxes& axes);

}  // namespace keldran
