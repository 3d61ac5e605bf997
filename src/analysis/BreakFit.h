// The glass transition as a break: the continuous two-line least-squares fit
// dL = a + m1 min(T - Tb, 0) + m2 max(T - Tb, 0), with the break Tb on the
// 0.01 K grid that leaves the least sum of squared residuals, found in
// windows around each place where a break stands out, and kept only where it
// beats a quadratic over the same samples: a curve that bends smoothly has
// no transition.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "dataset/SampleScaling.h"

namespace keldran::analysis {

struct CurvePoint {
    double t;  // kelvin
    double l;  // micrometres
};

// The samples within `range` (all when absent), sorted by temperature.
std::vector<CurvePoint> sortedPoints(std::span<const SamplePoint> samples,
                                     const std::optional<TemperatureRange>& range);

struct BreakFit {
    int64_t breakHundredthsK = 0;  // Tb x 100, exactly
    double breakK = 0;
    double slopeBelow = 0;    // m1, micrometres per kelvin
    double slopeAbove = 0;    // m2
    double levelAtBreak = 0;  // a: the fit's length change at Tb, micrometres
    double lowestK = 0;       // the coldest and hottest samples of the fit
    double highestK = 0;
    std::size_t samplesBelow = 0;  // at or below Tb
    std::size_t samplesAbove = 0;
    double residualBroken = 0;    // the two-line fit's sum of squared residuals
    double residualStraight = 0;  // one straight line's
    bool atEdge = false;          // Tb is the first or last step searched
};

struct BreakSearch {
    std::optional<BreakFit> best;  // absent when no break could be fitted
    std::string error;             // why, when absent
};

// The best break over sorted points, searched at the multiples of 0.01 K
// within the middle 80% of their temperature span. Ties go to the lowest.
BreakSearch searchBreak(std::span<const CurvePoint> sorted);

// The two-line fit leaves at most half the squared residuals of a straight
// line and the slopes differ by at least 20% of the larger (not 0).
bool breaksClearly(const BreakFit& fit);

// The sum of squared residuals of the least-squares quadratic.
double quadraticResidual(std::span<const CurvePoint> sorted);

// At most this share of the quadratic's squared residuals is a break, not a
// bend: real transitions leave 0.04 to 0.6, smooth bends 3.4 to 6.3.
inline constexpr double kBreakOverQuadratic = 0.75;

struct TransitionSearch {
    std::vector<BreakFit> transitions;  // lowest first
    std::string reason;                 // why there is none, when there is none
};

// Every transition among the points (sorted), each from a two-line fit over
// the samples within `halfWidthK` of it, its break inside the middle 80% of
// the points' span.
TransitionSearch findTransitions(std::span<const CurvePoint> sorted);

}  // namespace keldran::analysis
