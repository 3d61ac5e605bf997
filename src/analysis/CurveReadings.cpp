#include "analysis/CurveReadings.h"

#include <algorithm>
#include <cmath>

namespace keldran::analysis {

namespace {

bool inRange(const SamplePoint& p, const TemperatureRange& range) {
    double t = p.temperatureK;
    return range.fromK <= t && t <= range.toK;
}

}  // namespace

LineFit fitLine(std::span<const SamplePoint> samples, const TemperatureRange& range) {
    // Two passes: the means first, then centred sums, so that lengths of
    // thousands of micrometres lose nothing to cancellation.
    LineFit fit;
    double sumT = 0, sumL = 0;
    for (const SamplePoint& p : samples) {
        if (!inRange(p, range)) continue;
        ++fit.samples;
        sumT += p.temperatureK;
        sumL += p.lengthUm;
    }
    if (fit.samples < 2) return fit;
    const double meanT = sumT / static_cast<double>(fit.samples);
    const double meanL = sumL / static_cast<double>(fit.samples);
    double stt = 0, stl = 0, sll = 0;
    for (const SamplePoint& p : samples) {
        if (!inRange(p, range)) continue;
        const double dt = p.temperatureK - meanT;
        const double dl = p.lengthUm - meanL;
        stt += dt * dt;
        stl += dt * dl;
        sll += dl * dl;
    }
    if (!(stt > 0)) return fit;
    fit.slope = stl / stt;
    fit.intercept = meanL - *fit.slope * meanT;
    const double residual = std::max(sll - *fit.slope * stl, 0.0);
    fit.r2 = sll > 0 ? 1.0 - residual / sll : 1.0;
    return fit;
}

std::optional<double> lengthAtFirstCrossing(std::span<const SamplePoint> samples, double kelvin) {
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double t0 = samples[n].temperatureK;
        const double l0 = samples[n].lengthUm;
        if (t0 == kelvin) return l0;
        if (n + 1 == samples.size()) break;
        const double t1 = samples[n + 1].temperatureK;
        if ((t0 < kelvin && kelvin < t1) || (t1 < kelvin && kelvin < t0)) {
            const double l1 = samples[n + 1].lengthUm;
            return l0 + (kelvin - t0) * (l1 - l0) / (t1 - t0);
        }
    }
    return std::nullopt;
}

std::optional<double> meetingTemperature(double slopeA, double interceptA, double slopeB,
                                         double interceptB) {
    const double difference = slopeA - slopeB;
    const double larger = std::max(std::fabs(slopeA), std::fabs(slopeB));
    if (!(std::fabs(difference) > 1e-9 * larger)) return std::nullopt;
    return (interceptB - interceptA) / difference;
}

}  // namespace keldran::analysis
