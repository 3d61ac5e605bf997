#include "analysis/SyntheticCurves.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace keldran::analysis::test {

namespace {

// Box-Muller on the engine's own output, which the standard fixes bit for
// bit, so the curves are the same with every library.
class Noise {
  public:
    explicit Noise(uint32_t seed) : engine_(seed) {}
    double gaussian(double sigma) {
        const double u1 = (static_cast<double>(engine_()) + 1.0) / 4294967296.0;
        const double u2 = static_cast<double>(engine_()) / 4294967296.0;
        return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

  private:
    std::mt19937 engine_;
};

int16_t countOf(double value, double perCount) {
    return static_cast<int16_t>(std::lround(std::clamp(value / perCount, -32768.0, 32767.0)));
}

SamplePoint measure(const KnownExpansion& curve, Noise& noise, int n, double kelvin) {
    const double length = trueLengthChange(curve, kelvin);
    const int16_t c0 =
        countOf(kelvin + noise.gaussian(curve.temperatureNoiseK), kTemperaturePerCount);
    const int16_t c1 = countOf(length + noise.gaussian(curve.lengthNoiseCounts) * curve.resolution,
                               curve.resolution);
    return scaleSample(static_cast<int16_t>(n), c0, c1, ScaleInputs{10, curve.resolution});
}

}  // namespace

double trueLengthChange(const KnownExpansion& curve, double kelvin) {
    const double below = std::min(kelvin, curve.glassK) - curve.startK;
    const double above = std::max(kelvin - curve.glassK, 0.0);
    return curve.initialLengthUm * (curve.alphaBelow * below + curve.alphaAbove * above);
}

std::vector<SamplePoint> heatingRun(const KnownExpansion& curve, double endK, int samples) {
    Noise noise(curve.seed);
    std::vector<SamplePoint> points;
    for (int i = 0; i < samples; ++i) {
        const double kelvin = curve.startK + (endK - curve.startK) * i / (samples - 1);
        points.push_back(measure(curve, noise, i + 1, kelvin));
    }
    return points;
}

std::vector<SamplePoint> heatingThenCoolingRun(const KnownExpansion& curve, double endK,
                                               int samplesEachWay) {
    Noise noise(curve.seed);
    std::vector<SamplePoint> points;
    for (int i = 0; i < 2 * samplesEachWay; ++i) {
        const int fromStart = i < samplesEachWay ? i : 2 * samplesEachWay - 1 - i;
        const double kelvin =
            curve.startK + (endK - curve.startK) * fromStart / (samplesEachWay - 1);
        points.push_back(measure(curve, noise, i + 1, kelvin));
    }
    return points;
}

std::vector<SamplePoint> pointsOf(const std::vector<std::pair<float, float>>& values) {
    std::vector<SamplePoint> points;
    for (const auto& [kelvin, length] : values) {
        SamplePoint p;
        p.number = static_cast<int16_t>(points.size() + 1);
        p.temperatureK = kelvin;
        p.lengthUm = length;
        points.push_back(p);
    }
    return points;
}

}  // namespace keldran::analysis::test
