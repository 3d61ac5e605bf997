/*
 * Fits least-squares lines of length against temperature and reads lengths and crossing points off
 * them. fitLine walks the raw samples of one range and returns the line with its quality figures,
 * which varianceAt later turns into an uncertainty at a temperature. SortedCurve sorts and sums
 * once in its constructor, so each fit call needs two binary searches and a few subtractions;
 * localLength is a narrow window on top of it. A line or length that cannot be computed stays an
 * empty optional.
 */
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

// Squared standard error of the line at `kelvin`, growing with the distance from the mean
// temperature. With 4 samples, sumSquaresK 5 and residualVariance 0.2 it is 0.05 at the mean and
// 0.2 * (0.25 + 25 / 5) = 1.05 at 5 K from it. A fit without a line gives 0.
double LineFit::varianceAt(double kelvin) const {
    if (samples == 0 || !(sumSquaresK > 0)) return 0;
    const double d = kelvin - meanK;
    return residualVariance * (1.0 / static_cast<double>(samples) + d * d / sumSquaresK);
}

LineFit fitLine(std::span<const SamplePoint> samples, const TemperatureRange& range) {
    // Two passes: the means first, then centred sums, so that lengths of
    // thousands of micrometres lose nothing to cancellation.
    LineFit fit;
    double sumT = 0, sumL = 0;
    double lowest = 0, highest = 0;
    for (const SamplePoint& p : samples) {
        if (!inRange(p, range)) continue;
        if (fit.samples == 0 || p.temperatureK < lowest) lowest = p.temperatureK;
        if (fit.samples == 0 || p.temperatureK > highest) highest = p.temperatureK;
        ++fit.samples;
        sumT += p.temperatureK;
        sumL += p.lengthUm;
    }
    // Set ahead of the early returns, so a range with a single sample still reports where it lies.
    if (fit.samples > 0) fit.used = TemperatureRange{lowest, highest};
    if (fit.samples < 2) return fit;
    const double n = static_cast<double>(fit.samples);
    const double meanT = sumT / n;
    const double meanL = sumL / n;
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
    // SSres without a third pass: for (0, 0), (1, 1), (2, 3) the slope is 3 / 2 and the residual
    // 4.667 - 1.5 * 3 = 0.167. Rounding can push an exact fit slightly below zero, which the
    // square root below would turn into NaN.
    const double residual = std::max(sll - *fit.slope * stl, 0.0);
    fit.r2 = sll > 0 ? 1.0 - residual / sll : 1.0;
    fit.residualRmsUm = std::sqrt(residual / n);
    fit.meanK = meanT;
    fit.sumSquaresK = stt;
    if (fit.samples > 2) {
        fit.residualVariance = residual / (n - 2);
        fit.slopeError = std::sqrt(fit.residualVariance / stt);
    }
    return fit;
}

SortedCurve::SortedCurve(std::span<const SamplePoint> samples) {
    std::vector<std::pair<double, double>> points;
    points.reserve(samples.size());
    double sumT = 0, sumL = 0;
    for (const SamplePoint& p : samples) {
        points.push_back({p.temperatureK, p.lengthUm});
        sumT += p.temperatureK;
        sumL += p.lengthUm;
    }
    std::sort(points.begin(), points.end());
    const double n = std::max<double>(1, static_cast<double>(points.size()));
    centreT_ = sumT / n;
    centreL_ = sumL / n;
    t_.reserve(points.size());
    // sums_[i] covers the first i samples, so the sums over [a, b) are sums_[b] - sums_[a], and
    // the leading zero entry serves a = 0.
    sums_.resize(points.size() + 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = points[i].first - centreT_;
        const double l = points[i].second - centreL_;
        t_.push_back(t);
        const Sums& s = sums_[i];
        sums_[i + 1] = {s.t + t, s.tt + t * t, s.l + l, s.tl + t * l};
    }
}

SortedCurve::Window SortedCurve::fit(double fromK, double toK) const {
    Window w;
    const auto first = std::lower_bound(t_.begin(), t_.end(), fromK - centreT_);
    const auto last = std::upper_bound(t_.begin(), t_.end(), toK - centreT_);
    if (first >= last) return w;
    const std::size_t a = static_cast<std::size_t>(first - t_.begin());
    const std::size_t b = static_cast<std::size_t>(last - t_.begin());
    w.samples = b - a;
    w.fromK = t_[a] + centreT_;
    w.toK = t_[b - 1] + centreT_;
    const double n = static_cast<double>(w.samples);
    const double st = sums_[b].t - sums_[a].t;
    const double stt = sums_[b].tt - sums_[a].tt - st * st / n;
    const double sl = sums_[b].l - sums_[a].l;
    const double stl = sums_[b].tl - sums_[a].tl - st * sl / n;
    const double centre = (fromK + toK) / 2 - centreT_;
    // The bound scales with the count and the squared span, because stt is a difference of running
    // sums and may be mostly rounding.
    if (stt > 1e-12 * n * (w.toK - w.fromK) * (w.toK - w.fromK) && w.samples >= 2) {
        w.slope = stl / stt;
        w.level = centreL_ + sl / n + *w.slope * (centre - st / n);
    } else {
        w.level = centreL_ + sl / n;
    }
    return w;
}

LocalLength localLength(const SortedCurve& curve, double kelvin) {
    LocalLength local;
    if (curve.size() == 0) return local;
    const SortedCurve::Window w = curve.fit(kelvin - kLocalHalfWidthK, kelvin + kLocalHalfWidthK);
    local.samples = w.samples;
    local.used = {w.fromK, w.toK};
    if (w.samples >= kLocalSamples) local.lengthUm = w.level;
    return local;
}

std::optional<double> meetingTemperature(double slopeA, double interceptA, double slopeB,
                                         double interceptB) {
    const double difference = slopeA - slopeB;
    const double larger = std::max(std::fabs(slopeA), std::fabs(slopeB));
    // Written as a negation so that NaN and two zero slopes also give no meeting. Slopes 1 and 3
    // with intercepts 0 and -200 meet at -200 / -2 = 100.
    if (!(std::fabs(difference) > 1e-9 * larger)) return std::nullopt;
    return (interceptB - interceptA) / difference;
}

}  // namespace keldran::analysis
