// The expansion coefficients and the glass transition of one data set, over
// one segment of its temperature programme. Each entry carries its own
// error; the others are computed all the same.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "analysis/Segments.h"
#include "dataset/SampleScaling.h"

namespace keldran::analysis {

// A blank run of the same programme: its length change is the instrument's.
struct BlankRun {
    std::string name;  // the header file as named, UTF-8
    std::vector<SamplePoint> samples;
};

struct DataSetInput {
    std::string_view dataset;     // the header file as named, UTF-8
    std::string_view sampleName;  // UTF-8
    std::span<const SamplePoint> samples;
    double initialLengthUm = 0;       // L0; no CTE can be given when it is <= 0
    const BlankRun* blank = nullptr;  // subtracted when given
};

struct CteResult {
    TemperatureRange range;   // as asked
    std::size_t samples = 0;  // in the range
    std::optional<TemperatureRange> used;
    std::optional<double> fitPerK;   // least-squares slope / L0
    std::optional<double> fitPerKU;  // its standard uncertainty
    std::optional<double> r2;
    std::optional<double> residualRmsUm;
    // (dL(B) - dL(A)) / (L0 (B - A)), each dL from a line over 1 K either side.
    std::optional<double> secantPerK;
    std::optional<TemperatureRange> secantFromUsed;  // the samples of each end's line
    std::optional<TemperatureRange> secantToUsed;
    std::optional<double> fitSlopeUmPerK;  // the fit line dL = slope T + intercept, for drawing
    std::optional<double> fitInterceptUm;
    std::string error;  // empty when every value is given
};

// One transition found by the two-line fit.
struct Transition {
    double tgK = 0;
    double tgC = 0;
    TemperatureRange below;  // the samples fitted on each side
    TemperatureRange above;
    double slopeBelowUmPerK = 0;
    double slopeAboveUmPerK = 0;
    double interceptBelowUm = 0;
    double interceptAboveUm = 0;
    std::size_t samplesBelow = 0;
    std::size_t samplesAbove = 0;
    std::optional<double> r2Below;
    std::optional<double> r2Above;
};

struct TgResult {
    TgMethod method = TgMethod::tangents;
    // The tangents' ranges; for the automatic fit, the spans on each side of Tb.
    std::optional<TemperatureRange> below;
    std::optional<TemperatureRange> above;
    std::optional<double> tgK;
    std::optional<double> tgC;
    std::optional<double> tgKU;  // the tangents' standard uncertainty
    std::optional<double> slopeBelowUmPerK;
    std::optional<double> slopeAboveUmPerK;
    // The lines' intercepts (dL = slope T + intercept), for drawing them.
    std::optional<double> interceptBelowUm;
    std::optional<double> interceptAboveUm;
    std::optional<double> r2Below;
    std::optional<double> r2Above;
    std::size_t samplesBelow = 0;
    std::size_t samplesAbove = 0;
    std::vector<Transition> transitions;  // the automatic fit's, lowest first
    std::string error;                    // empty when the Tg is given
};

struct DataSetAnalysis {
    std::string dataset;
    std::string sampleName;
    std::size_t samples = 0;
    std::optional<double> initialLengthUm;  // absent when L0 <= 0
    std::optional<TemperatureRange> span;   // the coldest and hottest samples
    std::vector<Segment> segments;          // after the skipped start
    std::optional<int> segment;             // the one analysed; absent for all of them
    std::optional<std::string> blank;       // the blank subtracted
    std::string runError;                   // no segment or no blank to analyse with
    std::vector<CteResult> cte;             // in the order asked
    std::optional<TgResult> tg;             // absent when not asked
    // The samples analysed: the segment's, the blank subtracted.
    std::vector<SamplePoint> analysed;
};

DataSetAnalysis analyseDataSet(const DataSetInput& input, const AnalysisRequest& request);

// True when every value asked was given: the exit status 0, else 1.
bool everythingComputed(const DataSetAnalysis& analysis);

}  // namespace keldran::analysis
