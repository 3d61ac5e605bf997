/*
 * Checks how plotExtent turns a plot's series and analysis marks into axis ranges. The expected
 * margin is 2 % of the span on x and 5 % on y; a plot without points and one whose points coincide
 * have no span to take a margin from and are tested apart.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plot/PlotExtent.h"

namespace keldran::plot {
namespace {

TEST(PlotExtentTest, SpansTheDataAndTheAnalysisMarksWithAMargin) {
    PlotDescription plot;
    plot.series.push_back(PlotSeries{"a", 0, {300.0, 400.0, 350.0}, {1.0, 11.0, 5.0}});
    // The NaN x takes its whole point out, so the 1e9 beside it must not stretch y.
    plot.series.push_back(
        PlotSeries{"b", 1, {std::numeric_limits<double>::quiet_NaN(), 320.0}, {1e9, 3.0}});
    plot.cteRanges.push_back(CteOverlay{280.0, 330.0, {}, "α"});
    // The marks set two of the bounds: 280 is the lowest x and 21 the highest y, so the spans are
    // 400 - 280 = 120 and 21 - 1 = 20.
    plot.glassTransitions.push_back(TgOverlay{{}, {}, 360.0, 21.0, "Tg"});
    PlotExtent extent = plotExtent(plot);
    EXPECT_DOUBLE_EQ(extent.x.low, 280.0 - 120.0 * 0.02);
    EXPECT_DOUBLE_EQ(extent.x.high, 400.0 + 120.0 * 0.02);
    EXPECT_DOUBLE_EQ(extent.y.low, 1.0 - 20.0 * 0.05);
    EXPECT_DOUBLE_EQ(extent.y.high, 21.0 + 20.0 * 0.05);
}

TEST(PlotExtentTest, NoPointSpansZeroToOneAndOneValueWidensAroundIt) {
    PlotExtent empty = plotExtent(PlotDescription{});
    EXPECT_EQ(empty.x.low, 0.0);
    EXPECT_EQ(empty.x.high, 1.0);
    EXPECT_EQ(empty.y.low, 0.0);
    EXPECT_EQ(empty.y.high, 1.0);

    PlotDescription flat;
    flat.series.push_back(PlotSeries{"", 0, {300.0, 300.0}, {0.0, 0.0}});
    PlotExtent single = plotExtent(flat);
    EXPECT_LT(single.x.low, 300.0);
    EXPECT_GT(single.x.high, 300.0);
    EXPECT_LT(single.y.low, 0.0);
    EXPECT_GT(single.y.high, 0.0);
}

}  // namespace
}  // namespace keldran::plot
