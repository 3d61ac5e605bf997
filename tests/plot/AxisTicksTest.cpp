/*
 * Checks the choice of axis ticks and their labels. Fixed cases pin exact steps and values, while
 * random ranges are held against two helpers: one tells whether a step is round, the other gives
 * the next finer step, which must not fit. A range that can have no ticks is reported as step 0
 * with no values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "plot/AxisTicks.h"

namespace keldran::plot {
namespace {

struct TickCase {
    double low;
    double high;
    int maxCount;
    double step;
    std::vector<double> values;
};

TEST(AxisTicksTest, ChoosesTheFinestRoundStepThatFits) {
    // From 0 to 10 a step of 2 makes six ticks, so it fits a maximum of 6; with a maximum of 5 the
    // next step, 5, is taken and makes three. Ticks are multiples of the step inside the range,
    // not its ends: 296 to 504 starts at 300.
    const TickCase cases[] = {
        {0.0, 10.0, 6, 2.0, {0, 2, 4, 6, 8, 10}},
        {0.0, 10.0, 5, 5.0, {0, 5, 10}},
        {296.0, 504.0, 6, 50.0, {300, 350, 400, 450, 500}},
        {-0.3, 0.7, 5, 0.2, {-0.2, 0.0, 0.2, 0.4, 0.6}},
        {0.1, 0.1 + 0.2, 3, 0.1, {0.1, 0.2, 0.3}},  // the bound is 0.30000000000000004
        {-0.0012, 0.0031, 5, 0.001, {-0.001, 0.0, 0.001, 0.002, 0.003}},
        {0.0, 19660200.0, 8, 5e6, {0, 5e6, 1e7, 1.5e7}},
        {0.0, 1.0, 0, 2.0, {0.0}},  // a count below 1 counts as 1
        {3.0, 3.5, 4, 0.2, {3.0, 3.2, 3.4}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " max " << c.maxCount);
        AxisTicks ticks = roundTicks(c.low, c.high, c.maxCount);
        EXPECT_DOUBLE_EQ(ticks.step, c.step);
        ASSERT_EQ(ticks.values.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(ticks.values[i], c.values[i], 1e-12);
    }
}

// Accepts 1, 2 or 5 times a power of ten. A mantissa of 10 also passes, because rounding in log10
// can place an exact power of ten one decade too low.
bool isRoundStep(double step) {
    double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    return std::fabs(mantissa - 1.0) < 1e-9 || std::fabs(mantissa - 2.0) < 1e-9 ||
           std::fabs(mantissa - 5.0) < 1e-9 || std::fabs(mantissa - 10.0) < 1e-9;
}

// Steps down the series 1, 2, 5: for 0.05 the decade is 0.01 and the mantissa 5, which gives 0.02.
// The 1e-9 keeps a power of ten in its own decade when log10 falls just short.
double finerStep(double step) {
    double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    double mantissa = std::round(step / decade);
    return mantissa == 1.0 ? decade / 2.0 : mantissa == 2.0 ? decade : decade * 2.0;
}

TEST(AxisTicksTest, RandomRangesGetRoundStepsWithinTheCountAndNoFinerOne) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> exponent(-6.0, 7.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> count(1, 12);
    for (int trial = 0; trial < 2000; ++trial) {
        double scale = std::pow(10.0, exponent(random));
        double a = unit(random) * scale;
        // The last term keeps the range from being empty even when the random width is close to 0.
        double b = a + std::fabs(unit(random)) * scale + scale * 1e-3;
        int maxCount = count(random);
        AxisTicks ticks = roundTicks(a, b, maxCount);
        SCOPED_TRACE(testing::Message() << a << ".." << b << " max " << maxCount);
        ASSERT_GT(ticks.step, 0.0);
        EXPECT_TRUE(isRoundStep(ticks.step)) << ticks.step;
        EXPECT_LE(static_cast<int>(ticks.values.size()), maxCount);
        for (double value : ticks.values) {
            EXPECT_GE(value, a - ticks.step * 1e-6);
            EXPECT_LE(value, b + ticks.step * 1e-6);
        }
        double finer = finerStep(ticks.step);
        // Counts the multiples of the finer step in the range. For 0 to 10 and a step of 2 that is
        // 5 - 0 + 1 = 6. The 1e-9 still counts a multiple that lies on a bound but misses it by
        // rounding.
        long finerCount =
            static_cast<long>(std::floor(b / finer + 1e-9) - std::ceil(a / finer - 1e-9) + 1);
        EXPECT_GT(finerCount, maxCount) << "a finer step " << finer << " would fit";
    }
}

TEST(AxisTicksTest, EmptyReversedAndNonFiniteRangesHaveNoTicks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Near 1e15 neighbouring doubles are 0.125 apart, so the last range holds only five distinct
    // values and gets no ticks, although its bounds are in order.
    const double ranges[][2] = {
        {1.0, 1.0}, {2.0, 1.0}, {nan, 1.0}, {0.0, infinity}, {1e15, 1e15 + 0.5}};
    for (const auto& range : ranges) {
        AxisTicks ticks = roundTicks(range[0], range[1], 5);
        EXPECT_EQ(ticks.step, 0.0) << range[0] << ".." << range[1];
        EXPECT_TRUE(ticks.values.empty());
    }
}

TEST(AxisTicksTest, ZeroIsExactlyZero) {
    AxisTicks ticks = roundTicks(-0.3, 0.3, 7);
    ASSERT_EQ(ticks.step, 0.1);
    EXPECT_EQ(ticks.values[3], 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows the difference.
    EXPECT_FALSE(std::signbit(ticks.values[3]));
}

struct LabelCase {
    double value;
    double step;
    bool typographic;
    const char* label;
};

TEST(AxisTicksTest, LabelsCarryTheDecimalsOfTheStep) {
    // The step decides the decimals: 1 by 0.5 is "1.0", but 300 by 50 is "300". The typographic
    // form writes U+2212 for the minus sign instead of the hyphen.
    const LabelCase cases[] = {
        {300.0, 50.0, false, "300"},
        {1.0, 0.5, false, "1.0"},
        {0.5, 0.5, false, "0.5"},
        {0.0015, 0.0005, false, "0.0015"},
        {0.3, 0.1, false, "0.3"},
        {0.30000000000000004, 0.1, false, "0.3"},
        {-2.0, 1.0, false, "-2"},
        {-2.0, 1.0, true, "\u22122"},
        {-1e-17, 0.1, true, "0.0"},  // no "-0.0"
        {2e-7, 1e-7, false, "2e-07"},
        {1.5e9, 5e8, false, "1.5e+09"},
        {15000000.0, 5e6, false, "15000000"},
    };
    for (const LabelCase& c : cases) {
        EXPECT_EQ(tickLabel(c.value, c.step, c.typographic), c.label)
            << c.value << " by " << c.step;
    }
}

}  // namespace
}  // namespace keldran::plot
