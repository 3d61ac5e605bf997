// The readings taken off a length-change curve: a least-squares line over a
// temperature range and the length at the first crossing of a temperature.
// Every sum is in double precision from the samples' single values.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "analysis/AnalysisRequest.h"
#include "dataset/SampleScaling.h"

namespace keldran::analysis {

struct LineFit {
    std::size_t samples = 0;  // those with fromK <= T <= toK
    // The line dL = slope T + intercept, when the range has two samples at
    // two distinct temperatures.
    std::optional<double> slope;  // micrometres per kelvin
    std::optional<double> intercept;
    // 1 - SSres/SStot; 1 when every length is the same (the fit is exact).
    std::optional<double> r2;
};

LineFit fitLine(std::span<const SamplePoint> samples, const TemperatureRange& range);

// dL at the first n with T_n = X, or with X strictly between T_n and T_n+1
// (then interpolated linearly between those two samples); none when the
// curve never reaches X.
std::optional<double> lengthAtFirstCrossing(std::span<const SamplePoint> samples, double kelvin);

// Where two lines meet; none when they are parallel (slopes equal to within
// a relative 1e-9, which would put the meeting far outside any curve).
std::optional<double> meetingTemperature(double slopeA, double interceptA, double slopeB,
                                         double interceptB);

}  // namespace keldran::analysis
