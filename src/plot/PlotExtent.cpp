/*
 * Works out the axis ranges a plot is drawn in. plotExtent() feeds the finite values of the
 * curves, CTE ranges and Tg markers into one Bounds per axis, and padded() then turns each running
 * minimum and maximum into an interval with a margin.
 */
#include "plot/PlotExtent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace keldran::plot {
namespace {

class Bounds {
  public:
    void take(double value) {
        if (!std::isfinite(value)) return;
        low_ = std::min(low_, value);
        high_ = std::max(high_, value);
    }

    Interval padded(double fraction) const {
        // Low is still above high, as at the start, when no finite value came.
        if (low_ > high_) return Interval{0.0, 1.0};
        double span = high_ - low_;
        if (span == 0.0) {
            // A lone value of 100 becomes 95 to 105; a lone 0 gets 1e-6 on each side.
            double half = std::max(std::fabs(low_) * 0.05, 1e-6);
            return Interval{low_ - half, high_ + half};
        }
        return Interval{low_ - span * fraction, high_ + span * fraction};
    }

  private:
    double low_ = std::numeric_limits<double>::infinity();
    double high_ = -std::numeric_limits<double>::infinity();
};

}  // namespace

PlotExtent plotExtent(const PlotDescription& plot) {
    Bounds x;
    Bounds y;
    for (const PlotSeries& series : plot.series) {
        size_t count = std::min(series.x.size(), series.y.size());
        for (size_t i = 0; i < count; ++i) {
            // One bad coordinate drops the whole point, so its other half cannot stretch an axis.
            if (!std::isfinite(series.x[i]) || !std::isfinite(series.y[i])) continue;
            x.take(series.x[i]);
            y.take(series.y[i]);
        }
    }
    for (const CteOverlay& range : plot.cteRanges) {
        x.take(range.xFrom);
        x.take(range.xTo);
    }
    for (const TgOverlay& tg : plot.glassTransitions) {
        x.take(tg.x);
        y.take(tg.y);
    }
    return PlotExtent{x.padded(0.02), y.padded(0.05)};
}

}  // namespace keldran::plot
