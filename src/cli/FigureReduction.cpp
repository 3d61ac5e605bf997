/*
 * Cuts a data set down to the few samples that fix the figure's axes, and later rebuilds each full
 * curve from samples read again. keepExtentSamples comes first; the figure is built from the cut
 * sets, and CurvesReadAgain then supplies one curve per call, holding one at a time.
 */
#include "cli/FigureReduction.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace keldran {

namespace {

// The indices may repeat and are unsorted; ties keep the first. For x = 0, 1, 2 and y = 5, 9, 5
// they are 0, 2, 0, 1.
std::vector<size_t> extentIndices(const plot::PlotSeries& series) {
    const size_t count = std::min(series.x.size(), series.y.size());
    std::optional<size_t> lowX, highX, lowY, highY;
    const auto better = [](std::optional<size_t>& best, const std::vector<double>& v, size_t i,
                           bool lower) {
        if (!best || (lower ? v[i] < v[*best] : v[i] > v[*best])) best = i;
    };
    for (size_t i = 0; i < count; ++i) {
        // A NaN taken as the best would stay, since comparisons with it are false.
        if (!std::isfinite(series.x[i]) || !std::isfinite(series.y[i])) continue;
        better(lowX, series.x, i, true);
        better(highX, series.x, i, false);
        better(lowY, series.y, i, true);
        better(highY, series.y, i, false);
    }
    std::vector<size_t> kept;
    for (const std::optional<size_t>& i : {lowX, highX, lowY, highY})
        if (i) kept.push_back(*i);
    return kept;
}

// The samples at these indices, in their order, each once, and the last.
void keepOnly(std::vector<SamplePoint>& samples, std::vector<size_t> indices) {
    if (samples.empty()) return;
    indices.push_back(samples.size() - 1);
    // unique() drops only neighbours, hence the sort: 0, 2, 0, 1 and a last index of 4 become 0,
    // 1, 2, 4.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<SamplePoint> kept;
    kept.reserve(indices.size());
    for (size_t i : indices)
        if (i < samples.size()) kept.push_back(samples[i]);
    samples = std::move(kept);
}

}  // namespace

void keepExtentSamples(FigureDataSet& set, const FigureAxes& axes) {
    // Relies on point i of the curve coming from sample i.
    keepOnly(set.samples, extentIndices(curveOf(set, axes, false)));
    // With no analysed samples there would be no element to dereference below.
    if (!set.analysis || set.analysis->analysed.empty()) return;
    std::vector<SamplePoint>& analysed = set.analysis->analysed;
    const auto [low, high] = std::minmax_element(
        analysed.begin(), analysed.end(),
        [](const SamplePoint& a, const SamplePoint& b) { return a.temperatureK < b.temperatureK; });
    // A new vector: assigning would keep the whole one's capacity.
    std::vector<SamplePoint>{*low, *high}.swap(analysed);
}

// `sets` and `figure` are held by reference and must outlive this object. The time unit is settled
// once, so that the curves share it.
CurvesReadAgain::CurvesReadAgain(const std::vector<FigureDataSet>& sets, const FigureBuild& figure,
                                 const FigureAxes& axes, Reader read)
    : sets_(sets),
      figure_(figure),
      axes_(axes),
      read_(std::move(read)),
      minutes_(timeInMinutes(sets)) {}

// The reference returned is good until the next call, which overwrites the curve.
const plot::PlotSeries& CurvesReadAgain::operator()(size_t series) {
    const size_t index = figure_.seriesSets[series];
    const FigureDataSet& cut = sets_[index];
    FigureDataSet whole;
    whole.fileName = cut.fileName;
    whole.sampleName = cut.sampleName;
    whole.initialLengthUm = cut.initialLengthUm;
    current_ = {};  // the last curve's samples go before the next are read
    whole.samples = read_(index);
    current_ = curveOf(whole, axes_, minutes_);
    // The colour follows the data set's index, not the order of drawing.
    current_.colourIndex = static_cast<int>(index);
    return current_;
}

}  // namespace keldran
