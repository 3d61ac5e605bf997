#include "analysis/BreakFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace keldran::analysis {

namespace {

constexpr double kWidestSpanK = 100000;

struct Point {
    double t;
    double l;
};

std::vector<Point> sortedPoints(std::span<const SamplePoint> samples,
                                const std::optional<TemperatureRange>& range) {
    std::vector<Point> points;
    points.reserve(samples.size());
    for (const SamplePoint& p : samples) {
        const double t = p.temperatureK;
        if (!range || (range->fromK <= t && t <= range->toK)) points.push_back({t, p.lengthUm});
    }
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.t < b.t; });
    return points;
}

// Prefix sums of the centred values over the points in temperature order, so
// that each break's normal equations cost a few operations.
class PrefixSums {
  public:
    explicit PrefixSums(const std::vector<Point>& points) : n_(points.size()) {
        double sumT = 0, sumL = 0;
        for (const Point& p : points) {
            sumT += p.t;
            sumL += p.l;
        }
        centreT_ = sumT / static_cast<double>(n_);
        const double centreL = sumL / static_cast<double>(n_);
        centreL_ = centreL;
        sums_.resize(n_ + 1);
        for (std::size_t i = 0; i < n_; ++i) {
            const double t = points[i].t - centreT_;
            const double l = points[i].l - centreL;
            const Sums& s = sums_[i];
            sums_[i + 1] = {s.t + t, s.tt + t * t, s.l + l, s.tl + t * l};
            ll_ += l * l;
        }
    }

    double centreT() const { return centreT_; }

    // Sum of squared residuals of one straight line.
    double straightResidual() const {
        const Sums& all = sums_[n_];
        const double n = static_cast<double>(n_);
        const double stt = all.tt - all.t * all.t / n;
        const double stl = all.tl - all.t * all.l / n;
        const double sll = ll_ - all.l * all.l / n;
        return std::max(stt > 0 ? sll - stl * stl / stt : sll, 0.0);
    }

    // The two-line fit with the first `left` points at or below the break
    // `tc` (centred): false when its equations are singular.
    bool fitBroken(std::size_t left, double tc, BreakFit& fit) const {
        const Sums& l = sums_[left];
        const Sums& all = sums_[n_];
        const Sums r{all.t - l.t, all.tt - l.tt, all.l - l.l, all.tl - l.tl};
        const double n = static_cast<double>(n_);
        const double nl = static_cast<double>(left);
        const double nr = n - nl;
        // u = min(T - Tb, 0) and v = max(T - Tb, 0); u v is always 0.
        const double su = l.t - nl * tc;
        const double sv = r.t - nr * tc;
        const double suu = l.tt - 2 * tc * l.t + nl * tc * tc;
        const double svv = r.tt - 2 * tc * r.t + nr * tc * tc;
        const double suy = l.tl - tc * l.l;
        const double svy = r.tl - tc * r.l;
        const double sy = all.l;
        // The intercept eliminated: a 2 x 2 system in m1 and m2.
        const double a11 = suu - su * su / n;
        const double a12 = -su * sv / n;
        const double a22 = svv - sv * sv / n;
        const double b1 = suy - su * sy / n;
        const double b2 = svy - sv * sy / n;
        const double det = a11 * a22 - a12 * a12;
        if (!(det > 1e-12 * a11 * a22)) return false;
        fit.slopeBelow = (b1 * a22 - a12 * b2) / det;
        fit.slopeAbove = (a11 * b2 - a12 * b1) / det;
        const double total = ll_ - sy * sy / n;
        fit.residualBroken = std::max(total - fit.slopeBelow * b1 - fit.slopeAbove * b2, 0.0);
        fit.levelAtBreak = centreL_ + (sy - fit.slopeBelow * su - fit.slopeAbove * sv) / n;
        return true;
    }

  private:
    struct Sums {
        double t = 0, tt = 0, l = 0, tl = 0;
    };
    std::size_t n_;
    double centreT_ = 0;
    double centreL_ = 0;
    double ll_ = 0;
    std::vector<Sums> sums_;
};

}  // namespace

BreakSearch searchBreak(std::span<const SamplePoint> samples,
                        const std::optional<TemperatureRange>& range) {
    const std::vector<Point> points = sortedPoints(samples, range);
    if (points.size() < 3) return {std::nullopt, "fewer than 3 samples for a two-line fit"};
    const double lowest = points.front().t;
    const double highest = points.back().t;
    const double span = highest - lowest;
    if (!(span > 0)) return {std::nullopt, "every sample is at one temperature"};

    // Counts span at most 5243 K; far wider samples are no TMA run.
    if (span > kWidestSpanK) return {std::nullopt, "the temperature span is too wide for a break"};

    const PrefixSums sums(points);
    const auto firstStep = static_cast<int64_t>(std::ceil((lowest + 0.1 * span) * 100));
    const auto lastStep = static_cast<int64_t>(std::floor((highest - 0.1 * span) * 100));
    std::optional<BreakFit> best;
    std::size_t left = 0;
    for (int64_t step = firstStep; step <= lastStep; ++step) {
        const double tb = static_cast<double>(step) / 100;
        while (left < points.size() && points[left].t <= tb) ++left;
        BreakFit fit;
        if (!sums.fitBroken(left, tb - sums.centreT(), fit)) continue;
        if (best && !(fit.residualBroken < best->residualBroken)) continue;
        fit.breakHundredthsK = step;
        fit.breakK = tb;
        best = fit;
    }
    if (!best) return {std::nullopt, "no two-line fit is possible over these samples"};
    best->lowestK = lowest;
    best->highestK = highest;
    best->residualStraight = sums.straightResidual();
    return {best, {}};
}

bool isTransition(const BreakFit& fit) {
    const double larger = std::max(std::fabs(fit.slopeBelow), std::fabs(fit.slopeAbove));
    return fit.residualBroken <= 0.5 * fit.residualStraight && larger > 0 &&
           std::fabs(fit.slopeBelow - fit.slopeAbove) >= 0.2 * larger;
}

}  // namespace keldran::analysis
