/*
 * Splits a run's temperature programme into heating, cooling and hold segments. findSegments is
 * the way in: timesOf gives a time axis, rateClasses labels each sample by its smoothed heating
 * rate, joinedRuns groups equal labels and merges stretches that are too short, and
 * refineBoundaries then corrects the boundaries that the smoothing has blurred. The last three
 * steps share one half-width, taken from the sample spacing. Runs and segments are half-open
 * sample ranges [begin, end) that follow one another without a gap.
 */
#include "analysis/Segments.h"

#include <algorithm>
#include <set>
#include <utility>

namespace keldran::analysis {

namespace {

constexpr double kSmoothingS = 60;
constexpr double kSmoothingSamples = 10;

// The samples' times, or their numbers where the times do not advance.
std::vector<double> timesOf(std::span<const SamplePoint> samples) {
    std::vector<double> times(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) times[i] = samples[i].timeSec;
    // front() and back() need at least one sample; findSegments returns before this for an empty
    // run.
    if (!(times.back() > times.front()))
        for (std::size_t i = 0; i < times.size(); ++i) times[i] = static_cast<double>(i);
    return times;
}

// Each sample's class: +1 heating, -1 cooling, 0 held.
std::vector<int> rateClasses(std::span<const SamplePoint> samples, const std::vector<double>& times,
                             double halfWidth) {
    const std::size_t n = samples.size();
    std::vector<double> sumT(n + 1, 0), sumTime(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        sumT[i + 1] = sumT[i] + (samples[i].temperatureK - samples[0].temperatureK);
        sumTime[i + 1] = sumTime[i] + (times[i] - times[0]);
    }
    std::vector<int> classes(n, 0);
    // Both window edges only move forward, so the pass is linear; this relies on times that do not
    // decrease.
    std::size_t lo = 0, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (times[i] - times[lo] > halfWidth) ++lo;
        while (hi + 1 < n && times[hi + 1] - times[i] <= halfWidth) ++hi;
        const auto mean = [&](const std::vector<double>& sums, std::size_t a, std::size_t b) {
            return (sums[b + 1] - sums[a]) / static_cast<double>(b + 1 - a);
        };
        // The rate compares the mean of the half window from i on with the mean of the half up to
        // i. At 0.05 K/s, with samples every 10 s and a half-width of 100 s, the mean times lie 50
        // s either side, giving 5 K / 100 s. At the run's ends one half shrinks to sample i
        // itself.
        const double dt = mean(sumTime, i, hi) - mean(sumTime, lo, i);
        if (!(dt > 0)) continue;
        const double rate = (mean(sumT, i, hi) - mean(sumT, lo, i)) / dt;
        classes[i] = rate > kHoldRateKPerS ? 1 : rate < -kHoldRateKPerS ? -1 : 0;
    }
    return classes;
}

// prev and next are indexes into the vector of runs, a linked list that lets runs join without
// moving the others.
struct Run {
    int kind;
    std::size_t begin, end;
    int prev, next;  // -1 at the ends
};

// Runs of one class, the shortest first joined to its longer neighbour until
// every run lasts at least `shortest` seconds (or one is left).
std::vector<Run> joinedRuns(const std::vector<int>& classes, const std::vector<double>& times,
                            double shortest, double step) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (runs.empty() || runs.back().kind != classes[i])
            runs.push_back({classes[i], i, i + 1, static_cast<int>(runs.size()) - 1, -1});
        else
            runs.back().end = i + 1;
    }
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) runs[r].next = static_cast<int>(r + 1);
    // The extra step gives a single sample a duration: three samples 10 s apart last 20 + 10 = 30
    // s.
    const auto duration = [&](const Run& run) {
        return times[run.end - 1] - times[run.begin] + step;
    };
    std::set<std::pair<double, int>> byDuration;
    for (std::size_t r = 0; r < runs.size(); ++r)
        byDuration.insert({duration(runs[r]), static_cast<int>(r)});
    const auto absorb = [&](int into, int from) {  // `from` lies next to `into`
        Run& a = runs[into];
        Run& b = runs[from];
        // The set finds its entries by duration, so both must be erased before begin and end
        // change.
        byDuration.erase({duration(a), into});
        byDuration.erase({duration(b), from});
        a.begin = std::min(a.begin, b.begin);
        a.end = std::max(a.end, b.end);
        if (b.prev == into) {
            a.next = b.next;
            if (b.next >= 0) runs[b.next].prev = into;
        } else {
            a.prev = b.prev;
            if (b.prev >= 0) runs[b.prev].next = into;
        }
        b.kind = 2;  // gone
        byDuration.insert({duration(a), into});
    };
    while (byDuration.size() > 1) {
        const auto [length, r] = *byDuration.begin();
        if (length >= shortest) break;
        const int prev = runs[r].prev, next = runs[r].next;
        int into = prev;
        // The longer neighbour wins, the previous one on a tie. The first and last runs have one
        // neighbour, which the loop condition guarantees.
        if (prev < 0 || (next >= 0 && duration(runs[next]) > duration(runs[prev]))) into = next;
        runs[r].kind = runs[into].kind;
        absorb(into, r);
        // The neighbours on both sides may now be of one kind.
        const int other = into == prev ? runs[into].next : runs[into].prev;
        // With heating 600 s, hold 20 s, heating 500 s, the hold joins the first run; without this
        // second join two heating runs would stand side by side.
        if (other >= 0 && runs[other].kind == runs[into].kind) absorb(into, other);
    }
    std::vector<Run> kept;
    for (const Run& run : runs)
        if (run.kind != 2) kept.push_back(run);
    std::sort(kept.begin(), kept.end(),
              [](const Run& a, const Run& b) { return a.begin < b.begin; });
    return kept;
}

// Prefix sums of time and temperature (both from the first sample), for the
// residual of a straight line T(t) over any stretch of samples.
class TimeSums {
  public:
    TimeSums(std::span<const SamplePoint> samples, const std::vector<double>& times)
        : sums_(samples.size() + 1) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = times[i] - times[0];
            const double y = samples[i].temperatureK - samples[0].temperatureK;
            const Sums& s = sums_[i];
            sums_[i + 1] = {s.t + t, s.tt + t * t, s.y + y, s.ty + t * y, s.yy + y * y};
        }
    }

    // Sum of squared residuals of the best line over samples [a, b), in constant time.
    // Temperatures 0, 1, 0 at times 0, 1, 2 give syy 0.667 and sty 0, so 0.667. When all times are
    // equal, the spread about the mean is returned instead.
    double lineResidual(std::size_t a, std::size_t b) const {
        const double n = static_cast<double>(b - a);
        if (b - a < 2) return 0;
        const Sums& x = sums_[a];
        const Sums& y = sums_[b];
        const double st = y.t - x.t, sy = y.y - x.y;
        const double stt = y.tt - x.tt - st * st / n;
        const double sty = y.ty - x.ty - st * sy / n;
        const double syy = y.yy - x.yy - sy * sy / n;
        return std::max(stt > 0 ? syy - sty * sty / stt : syy, 0.0);
    }

  private:
    struct Sums {
        double t = 0, tt = 0, y = 0, ty = 0, yy = 0;
    };
    std::vector<Sums> sums_;
};

// The smoothing puts a turn of the programme up to a window late or early:
// each boundary moves to where two straight lines T(t), one either side
// within three windows, fit best.
void refineBoundaries(std::vector<Run>& runs, std::span<const SamplePoint> samples,
                      const std::vector<double>& times, double halfWidth) {
    const TimeSums sums(samples, times);
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
        Run& left = runs[r];
        Run& right = runs[r + 1];
        std::size_t from = left.begin, to = right.end;
        while (times[left.end] - times[from] > 3 * halfWidth) ++from;
        while (times[to - 1] - times[left.end] > 3 * halfWidth) --to;
        // Starts from the present boundary and needs a strictly smaller residual to move, so a tie
        // changes nothing.
        std::size_t best = left.end;
        double bestResidual = sums.lineResidual(from, best) + sums.lineResidual(best, to);
        // These limits leave at least one sample in each run, also when left.begin has just moved
        // for the boundary before.
        for (std::size_t split = std::max(from, left.begin) + 1; split < to && split < right.end;
             ++split) {
            const double residual = sums.lineResidual(from, split) + sums.lineResidual(split, to);
            if (residual < bestResidual) {
                bestResidual = residual;
                best = split;
            }
        }
        left.end = right.begin = best;
    }
}

}  // namespace

std::vector<Segment> findSegments(std::span<const SamplePoint> samples) {
    if (samples.empty()) return {};
    const std::vector<double> times = timesOf(samples);
    const double step = (times.back() - times.front()) /
                        static_cast<double>(std::max<std::size_t>(1, times.size() - 1));
    // Widened for sparse recordings so that the means still have samples to average: a step of 2 s
    // gives 60 s, a step of 10 s gives 100 s. joinedRuns also takes it as the shortest run.
    const double halfWidth = std::max(kSmoothingS, kSmoothingSamples * step);
    const std::vector<int> classes = rateClasses(samples, times, halfWidth);
    std::vector<Segment> segments;
    std::vector<Run> runs = joinedRuns(classes, times, halfWidth, step);
    refineBoundaries(runs, samples, times, halfWidth);
    for (const Run& run : runs) {
        Segment s;
        s.index = static_cast<int>(segments.size()) + 1;
        s.kind = run.kind > 0   ? SegmentKind::heating
                 : run.kind < 0 ? SegmentKind::cooling
                                : SegmentKind::hold;
        s.begin = run.begin;
        s.end = run.end;
        // Read from the samples, not from `times`, which may hold sample numbers.
        s.fromS = samples[run.begin].timeSec;
        s.toS = samples[run.end - 1].timeSec;
        s.fromK = samples[run.begin].temperatureK;
        s.toK = samples[run.end - 1].temperatureK;
        segments.push_back(s);
    }
    return segments;
}

const char* segmentKindName(SegmentKind kind) {
    switch (kind) {
        case SegmentKind::heating:
            return "heating";
        case SegmentKind::cooling:
            return "cooling";
        case SegmentKind::hold:
            return "hold";
    }
    // Reached by a value outside the enumeration.
    return "hold";
}

}  // namespace keldran::analysis
