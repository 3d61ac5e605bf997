// Synthetic data sets with a known expansion: two straight stretches meeting
// at a glass transition, read through the instrument's counts (0.08 K and
// the resolution per count) with Gaussian noise added before the rounding.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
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

// Exact samples (T, dL) for hand-made curves; both must be singles. The
// samples are a second apart.
std::vector<SamplePoint> pointsOf(const std::vector<std::pair<float, float>>& values);

// A true length change dL(T) in micrometres.
using LengthCurve = std::function<double(double kelvin)>;

// alpha(T) steps from alphas[i] to alphas[i + 1] at glassK[i], each step
// rounded over about 4 roundingK (logistic; 0 is a sharp hinge); dL is L0
// times its integral from startK.
LengthCurve transitionsCurve(double initialLengthUm, double startK, std::vector<double> glassK,
                             std::vector<double> alphas, double roundingK = 0);

// alpha(T) linear between the table's (kelvin, per kelvin) rows, constant
// beyond them; dL is L0 times its integral from startK.
LengthCurve tableCurve(double initialLengthUm, double startK,
                       std::vector<std::pair<double, double>> alphaTable);

// The instrument's temperature programme: ramps at a rate to a temperature,
// and holds.
struct ProgrammeLeg {
    double toK = 0;          // a ramp's end; ignored by a hold
    double rateKPerMin = 0;  // 0 for a hold
    double holdSeconds = 0;
};

struct RecordedRun {
    LengthCurve length;
    double startK = 300;
    std::vector<ProgrammeLeg> legs;
    int samplingTenths = 10;  // between samples, as the header gives it
    float resolution = kMacroResolution;
    double temperatureNoiseK = 0.05;
    double lengthNoiseCounts = 1.0;  // sigma, in counts of the resolution
    double driftUmPerHour = 0;
    double settlingUm = 0;  // decays from the start with settlingSeconds
    double settlingSeconds = 60;
    uint32_t seed = 1;
};

// The run as the instrument records it: the programme's temperature and the
// curve's length (with drift and settling) read through the counts, with
// noise, at most 32767 samples.
std::vector<SamplePoint> record(const RecordedRun& run);

// A heating ramp from startK to endK at `rateKPerMin`.
std::vector<ProgrammeLeg> rampTo(double endK, double rateKPerMin);

}  // namespace keldran::analysis::test
