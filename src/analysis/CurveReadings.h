// The readings taken off a length-change curve: least-squares lines over a
// temperature range with their quality, and the length at a temperature from
// a short local fit. Every sum is in double precision from the samples'
// single values.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "dataset/SampleScaling.h"

namespace keldran::analysis {

struct LineFit {
    std::size_t samples = 0;  // those with fromK <= T <= toK
    // The coldest and hottest of them, when there is one.
    std::optional<TemperatureRange> used;
    // The line dL = slope T + intercept, when the range has two samples at
    // two distinct temperatures.
    std::optional<double> slope;  // micrometres per kelvin
    std::optional<double> intercept;
    // 1 - SSres/SStot; 1 when every length is the same (the fit is exact).
    std::optional<double> r2;
    std::optional<double> residualRmsUm;  // sqrt(SSres / n)
    // The slope's standard error sqrt(SSres / (n - 2) / Stt), from 3 samples.
    std::optional<double> slopeError;
    double meanK = 0;             // for the line's uncertainty at a temperature
    double sumSquaresK = 0;       // Stt
    double residualVariance = 0;  // SSres / (n - 2), 0 below 3 samples

    // The line's value at `kelvin` and its standard uncertainty.
    double at(double kelvin) const { return *slope * kelvin + *intercept; }
    double varianceAt(double kelvin) const;
};

LineFit fitLine(std::span<const SamplePoint> samples, const TemperatureRange& range);

// The samples sorted by temperature with prefix sums, so that a line over
// any temperature window costs a binary search.
class SortedCurve {
  public:
    explicit SortedCurve(std::span<const SamplePoint> samples);

    std::size_t size() const { return t_.size(); }
    double lowestK() const { return t_.front() + centreT_; }
    double highestK() const { return t_.back() + centreT_; }

    struct Window {
        std::size_t samples = 0;
        std::optional<double> slope;
        std::optional<double> level;  // the line's value at the window's centre
        double fromK = 0;             // the coldest and hottest samples in it
        double toK = 0;
    };
    // The least-squares line over fromK <= T <= toK.
    Window fit(double fromK, double toK) const;

  private:
    double centreT_ = 0;
    double centreL_ = 0;
    std::vector<double> t_;  // centred, ascending
    struct Sums {
        double t = 0, tt = 0, l = 0, tl = 0;
    };
    std::vector<Sums> sums_;
};

// The fewest samples within 1 K of a temperature for its length.
inline constexpr std::size_t kLocalSamples = 5;
inline constexpr double kLocalHalfWidthK = 1.0;

struct LocalLength {
    std::size_t samples = 0;
    std::optional<double> lengthUm;  // with kLocalSamples or more
    TemperatureRange used;
};

// dL at `kelvin` from the straight line over the samples within 1 K of it.
LocalLength localLength(const SortedCurve& curve, double kelvin);

// Where two lines meet; none when they are parallel (slopes equal to within
// a relative 1e-9, which would put the meeting far outside any curve).
std::optional<double> meetingTemperature(double slopeA, double interceptA, double slopeB,
                                         double interceptB);

}  // namespace keldran::analysis
