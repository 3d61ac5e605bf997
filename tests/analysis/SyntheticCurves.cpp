/*
 * Builds sample series whose expansion is known exactly. The noisy generators step through
 * temperatures, take the true length at the noiseless temperature, add noise, round both to 16-bit
 * counts and scale those back into a SamplePoint. Such a call seeds its own Noise, so equal
 * parameters repeat the same points, and the order of the draws is part of the result. A
 * LengthCurve depends on temperature alone; drift and settling depend on time and are added in
 * record.
 */
#include "analysis/SyntheticCurves.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>

namespace keldran::analysis::test {

namespace {

// Box-Muller on the engine's own output, which the standard fixes bit for
// bit, so the curves are the same with every library.
class Noise {
  public:
    explicit Noise(uint32_t seed) : engine_(seed) {}
    double gaussian(double sigma) {
        // Adding 1 keeps u1 above 0, where the logarithm is finite. Both draws are taken even when
        // sigma is 0, so turning one noise off leaves the other's values unchanged.
        const double u1 = (static_cast<double>(engine_()) + 1.0) / 4294967296.0;
        const double u2 = static_cast<double>(engine_()) / 4294967296.0;
        return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

  private:
    std::mt19937 engine_;
};

int16_t countOf(double value, double perCount) {
    // Clamping before the cast makes a value beyond 16 bits stay at the end of the range. At 0.08
    // K per count, 300 K becomes 3750.
    return static_cast<int16_t>(std::lround(std::clamp(value / perCount, -32768.0, 32767.0)));
}

SamplePoint measure(const KnownExpansion& curve, Noise& noise, int n, double kelvin) {
    const double length = trueLengthChange(curve, kelvin);
    // Temperature noise is drawn before length noise; swapping them would change the noisy points
    // a seed gives.
    const int16_t c0 =
        countOf(kelvin + noise.gaussian(curve.temperatureNoiseK), kTemperaturePerCount);
    const int16_t c1 = countOf(length + noise.gaussian(curve.lengthNoiseCounts) * curve.resolution,
                               curve.resolution);
    return scaleSample(static_cast<int16_t>(n), c0, c1, ScaleInputs{10, curve.resolution});
}

}  // namespace

double trueLengthChange(const KnownExpansion& curve, double kelvin) {
    // With the defaults, 400 K is 80 K below and 20 K above the transition: 5000 * (60e-6 * 80 +
    // 180e-6 * 20) = 42 um. The result is 0 at startK only if startK is not above glassK.
    const double below = std::min(kelvin, curve.glassK) - curve.startK;
    const double above = std::max(kelvin - curve.glassK, 0.0);
    return curve.initialLengthUm * (curve.alphaBelow * below + curve.alphaAbove * above);
}

std::vector<SamplePoint> heatingRun(const KnownExpansion& curve, double endK, int samples) {
    Noise noise(curve.seed);
    std::vector<SamplePoint> points;
    for (int i = 0; i < samples; ++i) {
        // Both ends are included, so a run needs at least two samples: a single one would divide
        // zero by zero.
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
        // Mirrors the index for the way back: with 3 samples each way it runs 0, 1, 2, 2, 1, 0, so
        // the peak is sampled twice.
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
        p.timeSec = static_cast<float>(points.size());
        p.temperatureK = kelvin;
        p.lengthUm = length;
        points.push_back(p);
    }
    return points;
}

namespace {

// The integral of a logistic step of scale w from 0 to x: w log(1 + e^(x/w)),
// a hinge max(x, 0) when w is 0.
double softHinge(double x, double w) {
    if (w <= 0) return std::max(x, 0.0);
    const double z = x / w;
    // Beyond z = 30 the two forms differ by less than 1e-12 w, and a large z would overflow exp.
    return z > 30 ? x : w * std::log1p(std::exp(z));
}

}  // namespace

LengthCurve transitionsCurve(double initialLengthUm, double startK, std::vector<double> glassK,
                             std::vector<double> alphas, double roundingK) {
    return [=](double kelvin) {
        double strain = alphas[0] * (kelvin - startK);
        // alphas needs one entry more than glassK. Subtracting the hinge at startK keeps the
        // strain 0 there, even when startK lies inside or above a step.
        for (std::size_t i = 0; i < glassK.size(); ++i)
            strain += (alphas[i + 1] - alphas[i]) * (softHinge(kelvin - glassK[i], roundingK) -
                                                     softHinge(startK - glassK[i], roundingK));
        return initialLengthUm * strain;
    };
}

LengthCurve tableCurve(double initialLengthUm, double startK,
                       std::vector<std::pair<double, double>> table) {
    // The integral of the piecewise-linear alpha from the table's first row.
    const auto integral = [table](double kelvin) {
        const auto& [t0, a0] = table.front();
        if (kelvin <= t0) return a0 * (kelvin - t0);
        double sum = 0;
        for (std::size_t i = 0; i + 1 < table.size(); ++i) {
            const auto& [ta, aa] = table[i];
            const auto& [tb, ab] = table[i + 1];
            // The trapezoid is exact because alpha is linear within a row pair; the last one is
            // cut at kelvin. Rows must rise strictly in temperature, or the slope divides by zero
            // or the early return picks the wrong pair.
            const double end = std::min(kelvin, tb);
            const double alphaAtEnd = aa + (ab - aa) * (end - ta) / (tb - ta);
            sum += (aa + alphaAtEnd) / 2 * (end - ta);
            if (kelvin <= tb) return sum;
        }
        return sum + table.back().second * (kelvin - table.back().first);
    };
    return [=](double kelvin) { return initialLengthUm * (integral(kelvin) - integral(startK)); };
}

std::vector<ProgrammeLeg> rampTo(double endK, double rateKPerMin) {
    return {ProgrammeLeg{endK, rateKPerMin, 0}};
}

namespace {

// The programme's temperature at `seconds`, or none after its end.
std::optional<double> programmeAt(const RecordedRun& run, double seconds) {
    double kelvin = run.startK;
    double start = 0;
    for (const ProgrammeLeg& leg : run.legs) {
        const double rate = leg.rateKPerMin / 60;
        // The rate is positive for cooling too; the direction comes from toK. A ramp from 300 K to
        // 400 K at 10 K/min lasts 600 s.
        const double duration = rate > 0 ? std::fabs(leg.toK - kelvin) / rate : leg.holdSeconds;
        if (seconds <= start + duration) {
            if (!(rate > 0)) return kelvin;
            const double direction = leg.toK >= kelvin ? 1 : -1;
            return kelvin + direction * rate * (seconds - start);
        }
        start += duration;
        if (rate > 0) kelvin = leg.toK;
    }
    return std::nullopt;
}

}  // namespace

std::vector<SamplePoint> record(const RecordedRun& run) {
    Noise noise(run.seed);
    std::vector<SamplePoint> points;
    const ScaleInputs inputs{static_cast<int16_t>(run.samplingTenths), run.resolution};
    for (int n = 1; n <= 32767; ++n) {
        const double seconds = sampleTime(static_cast<int16_t>(n), inputs.samplingTime);
        const std::optional<double> kelvin = programmeAt(run, seconds);
        if (!kelvin) break;
        // Settling starts at its full settlingUm and falls to about 37 % after settlingSeconds.
        const double length = run.length(*kelvin) + run.driftUmPerHour * seconds / 3600 +
                              run.settlingUm * std::exp(-seconds / run.settlingSeconds);
        const int16_t c0 =
            countOf(*kelvin + noise.gaussian(run.temperatureNoiseK), kTemperaturePerCount);
        const int16_t c1 = countOf(length + noise.gaussian(run.lengthNoiseCounts) * run.resolution,
                                   run.resolution);
        points.push_back(scaleSample(static_cast<int16_t>(n), c0, c1, inputs));
    }
    return points;
}

}  // namespace keldran::analysis::test
