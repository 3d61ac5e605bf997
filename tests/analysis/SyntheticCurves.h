// Synthetic data sets with a known expansion: two straight stretches meeting
// at a glass transition, read through the instrument's counts (0.08 K and
// the resolution per count) with Gaussian noise added before the rounding.
#pragma once

#include <cstdint>
#include <vector>

#include "dataset/SampleScaling.h"

namespace keldran::analysis::test {

inline constexpr float kMacroResolution = 0.1f;
inline constexpr float kMicroResolution = 0.002f;

struct KnownExpansion {
    double initialLengthUm = 5000;
    double startK = 300;
    double glassK = 380;
    double alphaBelow = 60e-6;  // per kelvin
    double alphaAbove = 180e-6;
    float resolution = kMacroResolution;
    double temperatureNoiseK = 0.05;
    double lengthNoiseCounts = 1.0;
    uint32_t seed = 1;
};

// The true length change at `kelvin`.
double trueLengthChange(const KnownExpansion& curve, double kelvin);

// `samples` samples heated evenly from startK to endK.
std::vector<SamplePoint> heatingRun(const KnownExpansion& curve, double endK, int samples);

// Heated from startK to endK, then cooled back along the same curve.
std::vector<SamplePoint> heatingThenCoolingRun(const KnownExpansion& curve, double endK,
                                               int samplesEachWay);

// Exact samples (T, dL) for hand-made curves; both must be singles.
std::vector<SamplePoint> pointsOf(const std::vector<std::pair<float, float>>& values);

}  // namespace keldran::analysis::test
