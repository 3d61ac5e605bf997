/*
 * Finds the temperatures at which a length curve changes slope abruptly. findTransitions slides a
 * window over the sorted points on a coarse grid, refits the promising places with searchBreak on
 * a 0.01 K grid, and keeps a break only if two lines beat both one line and a quadratic.
 * PrefixSums makes both scans cheap, while the final comparison sums its residuals sample by
 * sample. The points must be sorted by temperature, as sortedPoints returns them, since windows
 * are index ranges and the first and last points are taken as the extremes.
 */
#include "analysis/BreakFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace keldran::analysis {

namespace {

// Bounds the work of searchBreak: at 0.01 K a step, the middle 80% of this span is already 8
// million fits.
constexpr double kWidestSpanK = 100000;
// The fewest samples on each side of a break; findTransitions asks for four times as many in all.
constexpr std::size_t kSideSamples = 5;
constexpr double kWindowHalfWidthK = 25;
// Each candidate costs a full searchBreak over its window, so their number is capped.
constexpr std::size_t kMostCandidates = 64;

// Prefix sums of the centred values over the points in temperature order, so
// that a window's normal equations cost a few operations.
class PrefixSums {
  public:
    // Entry i holds the sums over the first i points, so there is one entry more than points and
    // entry 0 stays zero. Centring keeps the squares small, so that differences of large sums lose
    // fewer digits.
    explicit PrefixSums(std::span<const CurvePoint> points) : sums_(points.size() + 1) {
        double sumT = 0, sumL = 0;
        for (const CurvePoint& p : points) {
            sumT += p.t;
            sumL += p.l;
        }
        // At least 1, so that an empty input does not divide 0 by 0.
        const double n = std::max<double>(1, static_cast<double>(points.size()));
        centreT_ = sumT / n;
        centreL_ = sumL / n;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double t = points[i].t - centreT_;
            const double l = points[i].l - centreL_;
            const Sums& s = sums_[i];
            sums_[i + 1] = {s.t + t, s.tt + t * t, s.l + l, s.tl + t * l, s.ll + l * l};
        }
    }

    double centreT() const { return centreT_; }

    // Sum of squared residuals of one straight line over points [a, b).
    double straightResidual(std::size_t a, std::size_t b) const {
        // The residual is sll - stl^2 / stt: for (0, 0), (1, 0), (2, 3) that is 6 - 9 / 2 = 1.5.
        // With stt at 0 there is no slope to fit and the spread about the mean remains. Rounding
        // can push the result just below 0, hence the max. The range must not be empty, as n
        // divides.
        const Sums w = between(a, b);
        const double n = static_cast<double>(b - a);
        const double stt = w.tt - w.t * w.t / n;
        const double stl = w.tl - w.t * w.l / n;
        const double sll = w.ll - w.l * w.l / n;
        return std::max(stt > 0 ? sll - stl * stl / stt : sll, 0.0);
    }

    // The two-line fit over points [a, b), those in [a, s) at or below the
    // break `tc` (centred): false when its equations are singular.
    bool fitBroken(std::size_t a, std::size_t s, std::size_t b, double tc, BreakFit& fit) const {
        // Sets only the slopes, the level, the broken residual and the sample counts; the break's
        // position, the straight residual and the edge flag are the caller's to fill. When it
        // returns false, `fit` is unchanged.
        const Sums l = between(a, s);
        const Sums r = between(s, b);
        const Sums all = between(a, b);
        const double n = static_cast<double>(b - a);
        const double nl = static_cast<double>(s - a);
        const double nr = n - nl;
        // u = min(T - Tb, 0) and v = max(T - Tb, 0); u v is always 0.
        const double su = l.t - nl * tc;
        const double sv = r.t - nr * tc;
        // The squares and products about the break come from expanding (t - tc)^2 and (t - tc) l,
        // so a new break position needs no pass over the samples.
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
        // The limit is relative to a11 a22, so it does not depend on units. A side without
        // samples, or with all of them at the break, gives a determinant of 0 and is refused; the
        // negated test refuses NaN too.
        if (!(det > 1e-12 * a11 * a22)) return false;
        fit.slopeBelow = (b1 * a22 - a12 * b2) / det;
        fit.slopeAbove = (a11 * b2 - a12 * b1) / det;
        const double total = all.ll - sy * sy / n;
        fit.residualBroken = std::max(total - fit.slopeBelow * b1 - fit.slopeAbove * b2, 0.0);
        // The sums hold centred lengths, so the mean is added back. Slopes need no such
        // correction.
        fit.levelAtBreak = centreL_ + (sy - fit.slopeBelow * su - fit.slopeAbove * sv) / n;
        fit.samplesBelow = s - a;
        fit.samplesAbove = b - s;
        return true;
    }

  private:
    struct Sums {
        double t = 0, tt = 0, l = 0, tl = 0, ll = 0;
    };
    Sums between(std::size_t a, std::size_t b) const {
        const Sums& x = sums_[a];
        const Sums& y = sums_[b];
        return {y.t - x.t, y.tt - x.tt, y.l - x.l, y.tl - x.tl, y.ll - x.ll};
    }
    double centreT_ = 0;
    double centreL_ = 0;
    std::vector<Sums> sums_;
};

// The residual of the two-line fit summed sample by sample, free of the
// prefix sums' cancellation.
double brokenResidual(std::span<const CurvePoint> sorted, const BreakFit& fit) {
    // Works in the original coordinates, so breakK must be set already. At d = 0 both slopes give
    // the same level.
    double sum = 0;
    for (const CurvePoint& p : sorted) {
        const double d = p.t - fit.breakK;
        const double model = fit.levelAtBreak + (d < 0 ? fit.slopeBelow : fit.slopeAbove) * d;
        sum += (p.l - model) * (p.l - model);
    }
    return sum;
}

struct Candidate {
    double centreK;
    double share;  // the broken residual's share of the straight one
};

// The window centres on a coarse grid where a break clearly beats a line,
// the best first, none within `halfWidth` of a better one.
std::vector<Candidate> breakCandidates(std::span<const CurvePoint> sorted, double gridFrom,
                                       double gridTo, double halfWidth) {
    const PrefixSums sums(sorted);
    // A half width of 25 K gives steps of 1.25 K; judgeWindow finds the exact break later.
    const double step = halfWidth / 20;
    std::vector<Candidate> found;
    // Samples [a, s) lie at or below the centre and [s, b) above it. As the centre only rises, the
    // three indices only move forward, and the whole scan passes over the samples once for each
    // index.
    std::size_t a = 0, s = 0, b = 0;
    const std::size_t n = sorted.size();
    for (double c = gridFrom; c <= gridTo; c += step) {
        while (a < n && sorted[a].t < c - halfWidth) ++a;
        while (s < n && sorted[s].t <= c) ++s;
        while (b < n && sorted[b].t <= c + halfWidth) ++b;
        if (s - a < kSideSamples || b - s < kSideSamples) continue;
        BreakFit fit;
        if (!sums.fitBroken(a, s, b, c - sums.centreT(), fit)) continue;
        // breaksClearly reads this field, which fitBroken does not set.
        fit.residualStraight = sums.straightResidual(a, b);
        if (!breaksClearly(fit)) continue;
        const double share =
            fit.residualStraight > 0 ? fit.residualBroken / fit.residualStraight : 0;
        found.push_back({c, share});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& x, const Candidate& y) { return x.share < y.share; });
    std::vector<Candidate> picked;
    // Taking the best first lets each one suppress its neighbours: with a half width of 25, a best
    // centre at 310 drops 300 but leaves 340.
    for (const Candidate& c : found) {
        const bool near = std::any_of(picked.begin(), picked.end(), [&](const Candidate& p) {
            return std::fabs(p.centreK - c.centreK) < halfWidth;
        });
        if (!near) picked.push_back(c);
        if (picked.size() == kMostCandidates) break;
    }
    return picked;
}

// The points within `halfWidth` of `centre`.
std::span<const CurvePoint> windowAround(std::span<const CurvePoint> sorted, double centre,
                                         double halfWidth) {
    // lower_bound calls its comparison with the element first and upper_bound with the value
    // first, hence two of them. Both ends of the window are inclusive, as in the scan of
    // breakCandidates.
    const auto below = [](const CurvePoint& p, double t) { return p.t < t; };
    const auto above = [](double t, const CurvePoint& p) { return t < p.t; };
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), centre - halfWidth, below);
    const auto last = std::upper_bound(first, sorted.end(), centre + halfWidth, above);
    return sorted.subspan(static_cast<std::size_t>(first - sorted.begin()),
                          static_cast<std::size_t>(last - first));
}

// Only `transition` is kept; `edge` and `bend` serve to explain an empty result.
enum class Verdict { transition, edge, bend, none };

struct Judged {
    Verdict verdict = Verdict::none;
    BreakFit fit;
    double shareOfQuadratic = 0;
};

Judged judgeWindow(std::span<const CurvePoint> window, double gridFrom, double gridTo) {
    Judged judged;
    const BreakSearch search = searchBreak(window);
    if (!search.best) return judged;
    judged.fit = *search.best;
    BreakFit& fit = judged.fit;
    // The fine search may have moved the break away from the window's centre, so the sample counts
    // and the clear-break test are applied again, now with the more exact residual.
    if (fit.samplesBelow < kSideSamples || fit.samplesAbove < kSideSamples) return judged;
    fit.residualBroken = brokenResidual(window, fit);
    if (!breaksClearly(fit)) return judged;
    // A best fit on the first or last step may only be the slope of a minimum further out. The
    // grid limits are those of the whole curve, which a window near its end can exceed.
    if (fit.atEdge || fit.breakK < gridFrom || fit.breakK > gridTo) {
        judged.verdict = Verdict::edge;
        return judged;
    }
    const double quadratic = quadraticResidual(window);
    judged.shareOfQuadratic = quadratic > 0 ? fit.residualBroken / quadratic : 0;
    // Against a quadratic residual of 10, a broken one of 3 is a transition and one of 8 a bend.
    // quadraticResidual also returns 0 when it cannot solve its equations; then only a broken
    // residual of exactly 0 passes.
    const bool beatsQuadratic = fit.residualBroken <= kBreakOverQuadratic * quadratic;
    judged.verdict = beatsQuadratic ? Verdict::transition : Verdict::bend;
    return judged;
}

// Of two transitions closer than a window, the one that beats its quadratic
// by more.
std::vector<BreakFit> distinct(std::vector<Judged> found, double halfWidth) {
    // Windows around different candidates can settle on nearly the same break. With breaks at 350
    // K (share 0.2) and 352 K (share 0.5), only the first survives. The second sort restores the
    // order by temperature.
    std::sort(found.begin(), found.end(), [](const Judged& x, const Judged& y) {
        return x.shareOfQuadratic < y.shareOfQuadratic;
    });
    std::vector<BreakFit> kept;
    for (const Judged& j : found) {
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const BreakFit& k) {
            return std::fabs(k.breakK - j.fit.breakK) < halfWidth;
        });
        if (!near) kept.push_back(j.fit);
    }
    std::sort(kept.begin(), kept.end(),
              [](const BreakFit& x, const BreakFit& y) { return x.breakK < y.breakK; });
    return kept;
}

}  // namespace

std::vector<CurvePoint> sortedPoints(std::span<const SamplePoint> samples,
                                     const std::optional<TemperatureRange>& range) {
    std::vector<CurvePoint> points;
    points.reserve(samples.size());
    for (const SamplePoint& p : samples) {
        const double t = p.temperatureK;
        if (!range || (range->fromK <= t && t <= range->toK)) points.push_back({t, p.lengthUm});
    }
    // Stable, so samples at equal temperatures stay in the order they were given.
    std::stable_sort(points.begin(), points.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.t < b.t; });
    return points;
}

BreakSearch searchBreak(std::span<const CurvePoint> points) {
    if (points.size() < 3) return {std::nullopt, "fewer than 3 samples for a two-line fit"};
    const double lowest = points.front().t;
    const double highest = points.back().t;
    const double span = highest - lowest;
    if (!(span > 0)) return {std::nullopt, "every sample is at one temperature"};
    // Counts span at most 5243 K; far wider samples are no TMA run.
    if (span > kWidestSpanK) return {std::nullopt, "the temperature span is too wide for a break"};

    const PrefixSums sums(points);
    // Whole hundredths keep the steps free of accumulated rounding: 300 K to 400 K is searched
    // from 31000 to 39000. A span too narrow to hold a multiple of 0.01 K leaves the loop empty,
    // which ends in the error below it.
    const auto firstStep = static_cast<int64_t>(std::ceil((lowest + 0.1 * span) * 100));
    const auto lastStep = static_cast<int64_t>(std::floor((highest - 0.1 * span) * 100));
    std::optional<BreakFit> best;
    std::size_t left = 0;
    for (int64_t step = firstStep; step <= lastStep; ++step) {
        const double tb = static_cast<double>(step) / 100;
        while (left < points.size() && points[left].t <= tb) ++left;
        BreakFit fit;
        if (!sums.fitBroken(0, left, points.size(), tb - sums.centreT(), fit)) continue;
        if (best && !(fit.residualBroken < best->residualBroken)) continue;
        fit.breakHundredthsK = step;
        fit.breakK = tb;
        best = fit;
    }
    if (!best) return {std::nullopt, "no two-line fit is possible over these samples"};
    best->lowestK = lowest;
    best->highestK = highest;
    best->residualStraight = sums.straightResidual(0, points.size());
    best->atEdge = best->breakHundredthsK == firstStep || best->breakHundredthsK == lastStep;
    return {best, {}};
}

bool breaksClearly(const BreakFit& fit) {
    // Slopes 0.10 and 0.13 differ by 0.03, more than 20% of 0.13, and pass; 0.10 and 0.12 do not.
    // Two zero slopes would meet the last test as 0 >= 0, so `larger` must be positive. Both
    // residuals must be set beforehand.
    const double larger = std::max(std::fabs(fit.slopeBelow), std::fabs(fit.slopeAbove));
    return fit.residualBroken <= 0.5 * fit.residualStraight && larger > 0 &&
           std::fabs(fit.slopeBelow - fit.slopeAbove) >= 0.2 * larger;
}

double quadraticResidual(std::span<const CurvePoint> sorted) {
    const double n = static_cast<double>(sorted.size());
    if (sorted.size() < 3) return 0;
    double meanT = 0, meanL = 0;
    for (const CurvePoint& p : sorted) {
        meanT += p.t;
        meanL += p.l;
    }
    meanT /= n;
    meanL /= n;
    // Half the span, with a floor so that points at one temperature do not divide by 0.
    const double scale = std::max(1e-9, (sorted.back().t - sorted.front().t) / 2);
    // Normal equations in 1, x, x^2 with x centred and scaled to about [-1, 1].
    std::array<std::array<double, 4>, 3> m{};
    for (const CurvePoint& p : sorted) {
        const double x = (p.t - meanT) / scale;
        const double basis[3] = {1, x, x * x};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[i][j] += basis[i] * basis[j];
            m[i][3] += basis[i] * (p.l - meanL);
        }
    }
    // Gauss-Jordan elimination: each column is cleared above and below its pivot, so the matrix
    // ends diagonal and each coefficient is one division. The largest remaining entry becomes the
    // pivot to limit rounding errors.
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        std::swap(m[col], m[pivot]);
        if (!(std::fabs(m[col][col]) > 0)) return 0;
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (int k = col; k < 4; ++k) m[r][k] -= f * m[col][k];
        }
    }
    const double c0 = m[0][3] / m[0][0], c1 = m[1][3] / m[1][1], c2 = m[2][3] / m[2][2];
    double sum = 0;
    for (const CurvePoint& p : sorted) {
        const double x = (p.t - meanT) / scale;
        const double e = p.l - meanL - (c0 + c1 * x + c2 * x * x);
        sum += e * e;
    }
    return sum;
}

TransitionSearch findTransitions(std::span<const CurvePoint> sorted) {
    if (sorted.size() < 4 * kSideSamples) return {{}, "too few samples"};
    const double lowest = sorted.front().t;
    const double highest = sorted.back().t;
    const double span = highest - lowest;
    if (!(span > 0)) return {{}, "every sample is at one temperature"};
    if (span > kWidestSpanK) return {{}, "the temperature span is too wide for a break"};
    // A span of 60 K gives a half width of 20 K, and one of 75 K or more the full 25 K.
    const double halfWidth = std::min(kWindowHalfWidthK, span / 3);
    const double gridFrom = lowest + 0.1 * span;
    const double gridTo = highest - 0.1 * span;
    std::vector<Judged> found;
    bool bend = false, edge = false;
    for (const Candidate& c : breakCandidates(sorted, gridFrom, gridTo, halfWidth)) {
        const Judged judged =
            judgeWindow(windowAround(sorted, c.centreK, halfWidth), gridFrom, gridTo);
        bend = bend || judged.verdict == Verdict::bend;
        edge = edge || judged.verdict == Verdict::edge;
        if (judged.verdict == Verdict::transition) found.push_back(judged);
    }
    TransitionSearch search;
    search.transitions = distinct(std::move(found), halfWidth);
    if (search.transitions.empty())
        search.reason = bend   ? "the curve bends smoothly"
                        : edge ? "the break lies at the edge of the search"
                               : "the curve shows no break";
    return search;
}

}  // namespace keldran::analysis
