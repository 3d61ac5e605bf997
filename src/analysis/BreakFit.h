// The automatic glass transition: the continuous two-line least-squares fit
// dL = a + m1 min(T - Tb, 0) + m2 max(T - Tb, 0), with the break Tb on the
// 0.01 K grid that leaves the least sum of squared residuals.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "analysis/AnalysisRequest.h"
#include "dataset/SampleScaling.h"

namespace keldran::analysis {

struct BreakFit {
    int64_t breakHundredthsK = 0;  // Tb x 100, exactly
    double breakK = 0;
    double slopeBelow = 0;    // m1, micrometres per kelvin
    double slopeAbove = 0;    // m2
    double levelAtBreak = 0;  // a: the fit's length change at Tb, micrometres
    double lowestK = 0;       // the coldest and hottest samples of the fit
    double highestK = 0;
    double residualBroken = 0;    // the two-line fit's sum of squared residuals
    double residualStraight = 0;  // one straight line's
};

struct BreakSearch {
    std::optional<BreakFit> best;  // absent when no break could be fitted
    std::string error;             // why, when absent
};

// The best break over the samples in `range` (all samples when absent),
// searched at the multiples of 0.01 K within the middle 80% of their
// temperature span. Ties go to the lowest break.
BreakSearch searchBreak(std::span<const SamplePoint> samples,
                        const std::optional<TemperatureRange>& range);

// A transition is one where the two-line fit leaves at most half the squared
// residuals of a straight line and the slopes differ by at least 20% of the
// larger (which must not be 0).
bool isTransition(const BreakFit& fit);

}  // namespace keldran::analysis
