// The points a curve's pen is given: fewer where noise makes a curve cross
// itself, every one a point of the curve, and a trace that looks the same.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "plot/ColumnDecimation.h"

namespace keldran::plot {
namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// Device points of a recorded-like run across a 1000 x 600 frame: heating,
// a hold, cooling and heating again, the temperature's counts jittering x by
// about a pixel and the length's noise y by about one.
std::vector<DevicePoint> recordedLike(double creepPixels) {
    std::mt19937 random(30);
    std::uniform_int_distribution<int> counts(-4, 4);
    std::normal_distribution<double> noise(0.0, 0.6);
    std::vector<DevicePoint> points;
    auto add = [&](double x, double y) {
        points.push_back({x + 0.23 * counts(random), y + noise(random)});
    };
    for (int i = 0; i < 12000; ++i) add(100.0 + i / 12.0, 700.0 - i / 24.0);
    for (int i = 0; i < 3000; ++i) add(1100.0, 200.0 - creepPixels * i / 3000.0);
    for (int i = 0; i < 8000; ++i) add(1100.0 - i / 12.0, 200.0 - creepPixels + i / 30.0);
    for (int i = 0; i < 8000; ++i) add(433.0 + i / 12.0, 400.0 - i / 25.0);
    return points;
}

// A slow wave with noise in both directions, and a smooth rising line.
std::vector<DevicePoint> wavy() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    std::vector<DevicePoint> points;
    for (int i = 0; i < 3000; ++i) {
        points.push_back(
            {300.0 + i * 0.3 + jitter(random), 400.0 + 30.0 * std::sin(i * 0.05) + jitter(random)});
    }
    return points;
}

std::vector<DevicePoint> smooth() {
    std::vector<DevicePoint> points;
    for (int i = 0; i < 32767; ++i) {
        double t = i / 32766.0;
        points.push_back({110.0 + 1000.0 * t, 700.0 - 600.0 * t * t});
    }
    return points;
}

struct Case {
    const char* name;
    std::vector<DevicePoint> points;
};

std::vector<Case> cases() {
    return {{"recorded-like", recordedLike(2.0)},
            {"hold that creeps 60 px", recordedLike(60.0)},
            {"noisy wave", wavy()},
            {"smooth", smooth()}};
}

// Per column the lowest and highest y, per row the lowest and highest x.
using Extremes = std::map<long, std::pair<double, double>>;
void widen(Extremes& extremes, double cell, double value) {
    auto [it, fresh] = extremes.try_emplace(std::lround(std::floor(cell)), value, value);
    it->second.first = std::min(it->second.first, value);
    it->second.second = std::max(it->second.second, value);
}

int cellsThatDiffer(const Extremes& all, const Extremes& kept) {
    int differ = 0;
    for (const auto& [cell, extremes] : all) {
        auto found = kept.find(cell);
        differ += found == kept.end() || found->second != extremes;
    }
    return differ;
}

TEST(PenPointsTest, EveryPointIsOneOfTheCurvesInOrderAndNoColumnOrRowLosesItsExtremes) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<DevicePoint> curve = decimateToColumns(c.points);
        const std::vector<DevicePoint> kept = penPoints(curve);
        size_t at = 0;
        for (const DevicePoint& point : kept) {
            while (at < curve.size() && (curve[at].x != point.x || curve[at].y != point.y)) ++at;
            ASSERT_LT(at, curve.size()) << "a point that is not the curve's, or out of order";
            ++at;
        }
        EXPECT_EQ(kept.front().x, curve.front().x);
        EXPECT_EQ(kept.back().y, curve.back().y);
        Extremes columns, rows, keptColumns, keptRows;
        for (const DevicePoint& p : curve) widen(columns, p.x, p.y), widen(rows, p.y, p.x);
        for (const DevicePoint& p : kept) widen(keptColumns, p.x, p.y), widen(keptRows, p.y, p.x);
        EXPECT_EQ(cellsThatDiffer(columns, keptColumns), 0);
        EXPECT_EQ(cellsThatDiffer(rows, keptRows), 0);
    }
}

TEST(PenPointsTest, ACurveThatNoiseMakesCrossItselfKeepsFewerThanHalfItsPoints) {
    const std::vector<DevicePoint> curve = decimateToColumns(recordedLike(2.0));
    EXPECT_GT(curve.size(), 25000u) << "the column runs keep nearly every point";
    EXPECT_LT(penPoints(curve).size(), curve.size() / 2);
}

TEST(PenPointsTest, BreaksStayBetweenTheSameDrawnPoints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<DevicePoint> curve = {{1.5, 1.0}, {1.6, 1.2}, {nan, nan}, {1.7, 1.1},
                                            {1.8, 1.3}, {1.9, 1.0}, {nan, nan}, {9.5, 9.0}};
    const std::vector<DevicePoint> kept = penPoints(curve);
    std::vector<std::string> shape;
    for (const DevicePoint& p : kept) shape.push_back(isBreak(p) ? "|" : std::to_string(p.y));
    EXPECT_EQ(shape, (std::vector<std::string>{"1.000000", "1.200000", "|", "1.100000", "1.300000",
                                               "1.000000", "|", "9.000000"}));
    EXPECT_TRUE(penPoints(std::vector<DevicePoint>{}).empty());
}

// The curve as the pictures stroke it: palette blue, 1.9 px, round.
std::vector<unsigned char> stroked(const std::vector<DevicePoint>& points) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 1.0, 1.0, 1.0);
    cairo_paint(cairo);
    cairo_set_source_rgb(cairo, 0.0, 0x72 / 255.0, 0xB2 / 255.0);
    cairo_set_line_width(cairo, 1.9);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    for (const DevicePoint& p : points) cairo_line_to(cairo, p.x, p.y);
    cairo_stroke(cairo);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> bytes(data,
                                     data + cairo_image_surface_get_stride(surface) * kHeight);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    return bytes;
}

// The largest difference of a channel once both are seen through a 3 x 3
// box: what an eye takes in of a pixel and its neighbours.
int seenDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    const int stride = kWidth * 4;
    int largest = 0;
    for (int y = 1; y + 1 < kHeight; ++y) {
        for (int x = 1; x + 1 < kWidth; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        size_t at = static_cast<size_t>((y + dy) * stride + (x + dx) * 4 + channel);
                        sum += a[at] - b[at];
                    }
                }
                largest = std::max(largest, std::abs(sum) / 9);
            }
        }
    }
    return largest;
}

TEST(PenPointsTest, TheirTraceLooksLikeTheWholeCurves) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<DevicePoint> curve = decimateToColumns(c.points);
        EXPECT_LE(seenDifference(stroked(curve), stroked(penPoints(curve))), 24);
    }
}

}  // namespace
}  // namespace keldran::plot
