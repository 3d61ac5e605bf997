// The expansion coefficients and the glass transition of one data set. Each
// entry carries its own error; the others are computed all the same.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "dataset/SampleScaling.h"

namespace keldran::analysis {

struct DataSetInput {
    std::string_view dataset;     // the header file as named, UTF-8
    std::string_view sampleName;  // UTF-8
    std::span<const SamplePoint> samples;
    double initialLengthUm = 0;  // L0; no CTE can be given when it is <= 0
};

struct CteResult {
    TemperatureRange range;
    std::size_t samples = 0;        // in the range
    std::optional<double> fitPerK;  // least-squares slope / L0
    std::optional<double> r2;
    std::optional<double> secantPerK;      // (dL(B) - dL(A)) / (L0 (B - A))
    std::optional<double> fitSlopeUmPerK;  // the fit line dL = slope T + intercept, for drawing
    std::optional<double> fitInterceptUm;
    std::string error;  // empty when every value is given
};

struct TgResult {
    TgMethod method = TgMethod::tangents;
    // The tangents' ranges; for the automatic fit, the spans on each side of Tb.
    std::optional<TemperatureRange> below;
    std::optional<TemperatureRange> above;
    std::optional<double> tgK;
    std::optional<double> tgC;
    std::optional<double> slopeBelowUmPerK;
    std::optional<double> slopeAboveUmPerK;
    // The lines' intercepts (dL = slope T + intercept), for drawing them.
    std::optional<double> interceptBelowUm;
    std::optional<double> interceptAboveUm;
    std::string error;  // empty when the Tg is given
};

struct DataSetAnalysis {
    std::string dataset;
    std::string sampleName;
    std::size_t samples = 0;
    std::optional<double> initialLengthUm;  // absent when L0 <= 0
    std::optional<TemperatureRange> span;   // the coldest and hottest samples
    std::vector<CteResult> cte;             // in the order asked
    std::optional<TgResult> tg;             // absent when not asked
};

DataSetAnalysis analyseDataSet(const DataSetInput& input, const AnalysisRequest& request);

// True when every value asked was given: the exit status 0, else 1.
bool everythingComputed(const DataSetAnalysis& analysis);

}  // namespace keldran::analysis
