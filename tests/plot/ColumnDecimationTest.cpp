/*
 * Checks the thinning of a curve to what a pixel column can show. Consecutive points with the same
 * whole part of x form a run, of which the first, lowest, highest and last are kept in curve
 * order; points that are not finite become breaks in the line. The last test covers the step
 * before, which maps a series through its axes to device points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "plot/ColumnDecimation.h"

namespace keldran::plot {
namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();

std::vector<double> ysOf(const std::vector<DevicePoint>& points) {
    std::vector<double> ys;
    for (const DevicePoint& point : points) ys.push_back(point.y);
    return ys;
}

TEST(ColumnDecimationTest, ARunInOneColumnKeepsFirstLowestHighestAndLastInTheirOrder) {
    const std::vector<DevicePoint> points = {{3.1, 5.0}, {3.2, 9.0}, {3.3, 1.0},
                                             {3.4, 4.0}, {3.5, 7.0}, {3.9, 6.0}};
    // All six points lie in column 3. 5 is the first, 9 the highest, 1 the lowest and 6 the last;
    // 4 and 7 are dropped.
    EXPECT_EQ(ysOf(decimateToColumns(points)), (std::vector<double>{5.0, 9.0, 1.0, 6.0}));
}

TEST(ColumnDecimationTest, PointsThatAreAlreadyOnePerColumnPassUnchanged) {
    std::vector<DevicePoint> points;
    for (int i = 0; i < 50; ++i) points.push_back({i + 0.5, std::sin(i * 0.3)});
    std::vector<DevicePoint> kept = decimateToColumns(points);
    ASSERT_EQ(kept.size(), points.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].y, points[i].y);
}

TEST(ColumnDecimationTest, NoColumnLosesItsExtremesAndEachRunKeepsAtMostFourPoints) {
    std::mt19937 random(32767);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<DevicePoint> points;
    // x stays below 1000, so about 33 points share each of 1000 columns and at most 4000 may
    // remain.
    for (int i = 0; i < 32767; ++i) points.push_back({i * 1000.0 / 32767.0, noise(random)});
    std::vector<DevicePoint> kept = decimateToColumns(points);
    EXPECT_LE(kept.size(), 4u * 1000u);
    std::map<int, std::pair<double, double>> all;
    std::map<int, std::pair<double, double>> shown;
    // Records the lowest and highest y of each column. A new column starts with the point's own y
    // for both, so no made-up 0 can enter the extremes.
    auto widen = [](std::map<int, std::pair<double, double>>& extremes, const DevicePoint& p) {
        auto [it, fresh] = extremes.try_emplace(static_cast<int>(std::floor(p.x)), p.y, p.y);
        it->second.first = std::min(it->second.first, p.y);
        it->second.second = std::max(it->second.second, p.y);
    };
    for (const DevicePoint& point : points) widen(all, point);
    for (const DevicePoint& point : kept) widen(shown, point);
    EXPECT_EQ(all, shown);
    EXPECT_EQ(kept.front().y, points.front().y);
    EXPECT_EQ(kept.back().y, points.back().y);
}

TEST(ColumnDecimationTest, ACurveThatComesBackIntoAColumnKeepsBothPassages) {
    // Heating then cooling over the same temperatures.
    const std::vector<DevicePoint> points = {
        {1.2, 0.0}, {2.2, 1.0}, {3.2, 2.0}, {2.4, 3.0}, {1.4, 4.0}};
    // The columns run 1, 2, 3, 2, 1. Grouping by column number alone would join the way out with
    // the way back; grouping neighbours keeps all five points.
    EXPECT_EQ(ysOf(decimateToColumns(points)), (std::vector<double>{0.0, 1.0, 2.0, 3.0, 4.0}));
}

TEST(ColumnDecimationTest, NonFinitePointsBreakTheLineOnceBetweenDrawnPoints) {
    const std::vector<DevicePoint> points = {{kNan, 1.0},
                                             {0.5, 1.0},
                                             {1.5, 2.0},
                                             {2.5, kNan},
                                             {3.5, std::numeric_limits<double>::infinity()},
                                             {4.5, 3.0},
                                             {5.5, 4.0},
                                             {kNan, kNan}};
    std::vector<DevicePoint> kept = decimateToColumns(points);
    // The two bad points in the middle make one break, and those at the start and end make none: 2
    // + 1 + 2 = 5.
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[1].y, 2.0);
    EXPECT_TRUE(isBreak(kept[2]));
    EXPECT_EQ(kept[3].y, 3.0);
    EXPECT_EQ(kept[4].y, 4.0);
    EXPECT_TRUE(decimateToColumns(std::vector<DevicePoint>{}).empty());
}

TEST(ColumnDecimationTest, DeviceCurveMapsAndHoldsWildValuesWithinTheDeviceLimit) {
    PlotSeries series;
    series.x = {0.0, 10.0, 5.0, 7.0};
    series.y = {0.0, 1.0, 1e300, kNan};
    AxisMap x{0.0, 10.0, 100.0, 200.0};
    // The y axis runs downwards, from 50 for 0 to 10 for 1, so 1e300 maps far below zero and is
    // held at -1e6. The NaN at the end adds no point.
    AxisMap y{0.0, 1.0, 50.0, 10.0};
    std::vector<DevicePoint> curve = deviceCurve(series, x, y);
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_DOUBLE_EQ(curve[0].x, 100.0);
    EXPECT_DOUBLE_EQ(curve[0].y, 50.0);
    EXPECT_DOUBLE_EQ(curve[1].x, 200.0);
    EXPECT_DOUBLE_EQ(curve[1].y, 10.0);
    EXPECT_DOUBLE_EQ(curve[2].y, -1e6);
}

}  // namespace
}  // namespace keldran::plot
