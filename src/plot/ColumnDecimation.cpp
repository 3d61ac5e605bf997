/*
 * Thins curves in device coordinates while keeping the points that shape what is drawn.
 * deviceCurve maps a series through its axes, then reduces each run of consecutive points in one
 * column to at most four. penPoints works on a finished curve instead, and keeps the outermost
 * points of each small square the curve passes through. Both select existing points by index and
 * keep their order, and both end a run at a break, so nothing is joined across a gap.
 */
#include "plot/ColumnDecimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace keldran::plot {
namespace {

// Far points are pulled in to this distance on each axis separately: (3e7, 12) becomes (1e6, 12).
constexpr double kDeviceLimit = 1e6;
constexpr DevicePoint kBreak{std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::quiet_NaN()};

// The points of one run in one column, by their index in the input.
struct ColumnRun {
    size_t first = 0;
    size_t lowest = 0;
    size_t highest = 0;
    size_t last = 0;
};

// The largest size_t, which no index into the points can reach.
constexpr size_t kBreakIndex = static_cast<size_t>(-1);

void emitRun(const ColumnRun& run, std::vector<size_t>& out) {
    // First and last bound the other two, so ordering lowest and highest by index puts all four in
    // input order and equal ones side by side. First 4, lowest 9, highest 6, last 9 gives 4, 6, 9.
    size_t kept[4] = {run.first, std::min(run.lowest, run.highest),
                      std::max(run.lowest, run.highest), run.last};
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0 && kept[i] == kept[i - 1]) continue;
        out.push_back(kept[i]);
    }
}

bool isFinite(const DevicePoint& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// The indices of the points kept, kBreakIndex for each break between them.
std::vector<size_t> keptOrBreaks(std::span<const DevicePoint> points) {
    std::vector<size_t> out;
    bool inRun = false;
    bool brokenSinceDrawn = false;
    ColumnRun run;
    double runColumn = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const DevicePoint& point = points[i];
        if (!isFinite(point)) {
            if (inRun) emitRun(run, out);
            inRun = false;
            // The break is only noted here and written once a later run begins. Breaks before the
            // first run or after the last one therefore vanish, and several in a row become one.
            brokenSinceDrawn = !out.empty();
            continue;
        }
        double column = std::floor(point.x);
        // Only consecutive points share a run: a curve that leaves a column and returns to it
        // starts a new one. On equal y the earlier point stays.
        if (inRun && column == runColumn) {
            if (point.y < points[run.lowest].y) run.lowest = i;
            if (point.y > points[run.highest].y) run.highest = i;
            run.last = i;
            continue;
        }
        if (inRun) emitRun(run, out);
        if (brokenSinceDrawn) out.push_back(kBreakIndex);
        brokenSinceDrawn = false;
        run = ColumnRun{i, i, i, i};
        runColumn = column;
        inRun = true;
    }
    if (inRun) emitRun(run, out);
    return out;
}

std::vector<DevicePoint> mappedPoints(const PlotSeries& series, const AxisMap& x,
                                      const AxisMap& y) {
    // Values beyond the shorter of the two arrays have no partner and are left out.
    size_t count = std::min(series.x.size(), series.y.size());
    std::vector<DevicePoint> mapped(count);
    for (size_t i = 0; i < count; ++i) {
        double dx = x(series.x[i]);
        double dy = y(series.y[i]);
        if (std::isfinite(dx) && std::isfinite(dy)) {
            mapped[i] = DevicePoint{std::clamp(dx, -kDeviceLimit, kDeviceLimit),
                                    std::clamp(dy, -kDeviceLimit, kDeviceLimit)};
        } else {
            mapped[i] = kBreak;
        }
    }
    return mapped;
}

// A run of penPoints: the points within kPenReach columns and rows of its
// first.
constexpr int kPenReach = 2;
// Offsets from -2 to 2 become the array indices 0 to 4.
constexpr int kPenCells = 2 * kPenReach + 1;

class PenRun {
  public:
    PenRun(std::span<const DevicePoint> points, size_t first)
        : points_(points),
          first_(first),
          column_(std::floor(points[first].x)),
          row_(std::floor(points[first].y)) {
        // Each diagonal starts at the first point, so emit has a valid index even when no later
        // point lies farther out.
        std::fill(std::begin(diagonals_), std::end(diagonals_), first);
        const DevicePoint& p = points[first];
        for (int d = 0; d < 4; ++d) farthest_[d] = along(d, p);
    }

    // False, taking nothing, when the point lies outside the run's square.
    bool take(size_t i) {
        const DevicePoint& p = points_[i];
        double column = std::floor(p.x) - column_;
        double row = std::floor(p.y) - row_;
        // The negated form also refuses a NaN offset, before the casts below turn the offsets into
        // indices.
        if (!(std::fabs(column) <= kPenReach && std::fabs(row) <= kPenReach)) return false;
        Extremes& inColumn = columns_[static_cast<int>(column) + kPenReach];
        // The first point seen in a column or row is both of its extremes, so the comparisons that
        // follow have something to measure against.
        if (!inColumn.seen) inColumn = Extremes{true, i, i};
        if (p.y < points_[inColumn.low].y) inColumn.low = i;
        if (p.y > points_[inColumn.high].y) inColumn.high = i;
        Extremes& inRow = rows_[static_cast<int>(row) + kPenReach];
        if (!inRow.seen) inRow = Extremes{true, i, i};
        if (p.x < points_[inRow.low].x) inRow.low = i;
        if (p.x > points_[inRow.high].x) inRow.high = i;
        for (int d = 0; d < 4; ++d) {
            double distance = along(d, p);
            if (distance > farthest_[d]) {
                farthest_[d] = distance;
                diagonals_[d] = i;
            }
        }
        last_ = i;
        return true;
    }

    void emit(std::vector<DevicePoint>& out) const {
        // Room for the worst case: first and last, two extremes for each of 5 columns and 5 rows,
        // and four diagonals, 26 in all.
        size_t kept[2 + 4 * kPenCells + 4];
        size_t count = 0;
        kept[count++] = first_;
        kept[count++] = last_;
        for (const Extremes* cells : {columns_, rows_}) {
            for (int c = 0; c < kPenCells; ++c) {
                if (!cells[c].seen) continue;
                kept[count++] = cells[c].low;
                kept[count++] = cells[c].high;
            }
        }
        for (size_t i : diagonals_) kept[count++] = i;
        // The same point is often kept for several reasons. Sorting the indices restores the
        // curve's order and brings the repeats together, so the loop below can skip them.
        std::sort(kept, kept + count);
        for (size_t k = 0; k < count; ++k) {
            if (k == 0 || kept[k] != kept[k - 1]) out.push_back(points_[kept[k]]);
        }
    }

  private:
    // The points of a column with the lowest and highest y, or of a row
    // with the lowest and highest x.
    struct Extremes {
        bool seen = false;
        size_t low = 0;
        size_t high = 0;
    };

    // How far along each of the four diagonal directions a point lies.
    static double along(int direction, const DevicePoint& p) {
        // Directions 0 and 1 are opposites, as are 2 and 3, so the largest value in each finds
        // both ends of x + y and of x - y.
        switch (direction) {
            case 0:
                return p.x + p.y;
            case 1:
                return -p.x - p.y;
            case 2:
                return p.x - p.y;
            default:
                return p.y - p.x;
        }
    }

    std::span<const DevicePoint> points_;
    size_t first_;
    // Relies on first_ being declared before it.
    size_t last_ = first_;
    double column_;
    double row_;
    Extremes columns_[kPenCells];
    Extremes rows_[kPenCells];
    size_t diagonals_[4];
    double farthest_[4];
};

}  // namespace

std::vector<DevicePoint> penPoints(std::span<const DevicePoint> curve) {
    std::vector<DevicePoint> out;
    std::optional<PenRun> run;
    for (size_t i = 0; i < curve.size(); ++i) {
        if (isBreak(curve[i])) {
            if (run) run->emit(out);
            run.reset();
            // Breaks are copied one for one here, unlike in decimateToColumns.
            out.push_back(curve[i]);
            continue;
        }
        // A refused point has changed nothing in the old run, so that run can be emitted as it is
        // and the point can open the next one.
        if (run && run->take(i)) continue;
        if (run) run->emit(out);
        run.emplace(curve, i);
        // The first point is taken as well, so that it counts among the extremes of its own column
        // and row; its offsets are 0, which puts it in the middle of the square.
        run->take(i);
    }
    if (run) run->emit(out);
    return out;
}

bool isBreak(const DevicePoint& point) {
    // Looks at x alone, which is enough for kBreak, where both coordinates are NaN.
    return std::isnan(point.x);
}

std::vector<DevicePoint> decimateToColumns(std::span<const DevicePoint> points) {
    std::vector<DevicePoint> out;
    // Every break comes out as kBreak, whatever non-finite values the input point held.
    for (size_t i : keptOrBreaks(points)) out.push_back(i == kBreakIndex ? kBreak : points[i]);
    return out;
}

std::vector<DevicePoint> deviceCurve(const PlotSeries& series, const AxisMap& x, const AxisMap& y) {
    return decimateToColumns(mappedPoints(series, x, y));
}

}  // namespace keldran::plot
