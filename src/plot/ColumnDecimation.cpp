#include "plot/ColumnDecimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace keldran::plot {
namespace {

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

constexpr size_t kBreakIndex = static_cast<size_t>(-1);

void emitRun(const ColumnRun& run, std::vector<size_t>& out) {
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
            brokenSinceDrawn = !out.empty();
            continue;
        }
        double column = std::floor(point.x);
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

}  // namespace

bool isBreak(const DevicePoint& point) {
    return std::isnan(point.x);
}

std::vector<DevicePoint> decimateToColumns(std::span<const DevicePoint> points) {
    std::vector<DevicePoint> out;
    for (size_t i : keptOrBreaks(points)) out.push_back(i == kBreakIndex ? kBreak : points[i]);
    return out;
}

std::vector<DevicePoint> deviceCurve(const PlotSeries& series, const AxisMap& x, const AxisMap& y) {
    return decimateToColumns(mappedPoints(series, x, y));
}

}  // namespace keldran::plot
