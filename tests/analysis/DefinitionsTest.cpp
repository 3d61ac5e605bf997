// Each definition checked exactly on small hand-made curves, whose values
// are exact in single and double precision.
#include <gtest/gtest.h>

#include "analysis/BreakFit.h"
#include "analysis/CurveReadings.h"
#include "analysis/DataSetAnalysis.h"
#include "analysis/SyntheticCurves.h"

namespace keldran::analysis {
namespace {

using test::pointsOf;

// dL = (T - 300)^2 at 300 to 304 K.
const std::vector<SamplePoint> kParabola =
    pointsOf({{300, 0}, {301, 1}, {302, 4}, {303, 9}, {304, 16}});

// Slope 1 um/K to 302 K, then 3 um/K.
const std::vector<SamplePoint> kBend = pointsOf({{300, 0}, {301, 1}, {302, 2}, {303, 5}, {304, 8}});

DataSetAnalysis analyse(const std::vector<SamplePoint>& samples, double lengthUm,
                        const AnalysisRequest& request) {
    return analyseDataSet(DataSetInput{"RUN.DM", "rod", samples, lengthUm}, request);
}

AnalysisRequest cteOver(double fromK, double toK) {
    AnalysisRequest request;
    request.cte.push_back({fromK, toK});
    return request;
}

TEST(Definitions, FitIsTheLeastSquaresSlopeOverL0) {
    DataSetAnalysis a = analyse(kParabola, 1000, cteOver(300, 304));
    ASSERT_EQ(a.cte.size(), 1u);
    const CteResult& cte = a.cte[0];
    EXPECT_EQ(cte.samples, 5u);
    // Sxx = 10, Sxy = 40, Syy = 174: slope 4, SSres = 14.
    EXPECT_DOUBLE_EQ(*cte.fitPerK, 4.0 / 1000);
    EXPECT_DOUBLE_EQ(*cte.r2, 1.0 - 14.0 / 174.0);
    EXPECT_DOUBLE_EQ(*cte.secantPerK, 16.0 / (1000 * 4));
    EXPECT_TRUE(cte.error.empty()) << cte.error;
    EXPECT_TRUE(everythingComputed(a));

    // The range's ends are inclusive.
    EXPECT_EQ(fitLine(kParabola, {301, 303}).samples, 3u);
    EXPECT_EQ(fitLine(kParabola, {300.5, 303.5}).samples, 3u);
    // A flat curve is fitted exactly.
    LineFit flat = fitLine(pointsOf({{300, 7}, {301, 7}, {302, 7}}), {300, 302});
    EXPECT_EQ(*flat.slope, 0.0);
    EXPECT_EQ(*flat.r2, 1.0);
}

TEST(Definitions, SecantTakesExactSamplesOrInterpolates) {
    struct Case {
        double fromK, toK;
        double lengthFrom, lengthTo;
    };
    const Case cases[] = {
        {301, 303, 1, 9},      // both on samples
        {300.5, 302, 0.5, 4},  // one interpolated between 0 and 1
        {300.25, 303.5, 0.25, 12.5},
        {300, 304, 0, 16},  // the first and last samples
    };
    for (const Case& c : cases) {
        DataSetAnalysis a = analyse(kParabola, 1000, cteOver(c.fromK, c.toK));
        ASSERT_TRUE(a.cte[0].secantPerK) << c.fromK << ":" << c.toK << " " << a.cte[0].error;
        EXPECT_DOUBLE_EQ(*a.cte[0].secantPerK,
                         (c.lengthTo - c.lengthFrom) / (1000 * (c.toK - c.fromK)))
            << c.fromK << ":" << c.toK;
    }
}

TEST(Definitions, SecantUsesTheFirstCrossingInEitherDirection) {
    // Up to 304 K and down again, the length growing all the while.
    const auto upAndDown = pointsOf({{300, 0}, {302, 10}, {304, 20}, {302, 30}, {300, 40}});
    EXPECT_EQ(*lengthAtFirstCrossing(upAndDown, 301), 5);
    EXPECT_EQ(*lengthAtFirstCrossing(upAndDown, 303), 15);
    EXPECT_EQ(*lengthAtFirstCrossing(upAndDown, 304), 20);
    EXPECT_FALSE(lengthAtFirstCrossing(upAndDown, 299.99));
    EXPECT_FALSE(lengthAtFirstCrossing(upAndDown, 304.01));
    // A cooling run crosses on falling segments.
    const auto cooling = pointsOf({{304, 0}, {302, 1}, {300, 2}});
    EXPECT_EQ(*lengthAtFirstCrossing(cooling, 301), 1.5);
    // An exact sample is taken, and the first of two.
    const auto repeated = pointsOf({{300, 0}, {301, 1}, {301, 5}, {302, 6}});
    EXPECT_EQ(*lengthAtFirstCrossing(repeated, 301), 1);
    // A single sample crosses only its own temperature.
    const auto single = pointsOf({{300, 3}});
    EXPECT_EQ(*lengthAtFirstCrossing(single, 300), 3);
    EXPECT_FALSE(lengthAtFirstCrossing(single, 300.5));
    EXPECT_FALSE(lengthAtFirstCrossing({}, 300));
}

TEST(Definitions, RangeBetweenSamplesHasASecantButNoFit) {
    DataSetAnalysis a = analyse(kParabola, 1000, cteOver(300.25, 300.75));
    const CteResult& cte = a.cte[0];
    EXPECT_EQ(cte.samples, 0u);
    EXPECT_FALSE(cte.fitPerK);
    EXPECT_FALSE(cte.r2);
    EXPECT_DOUBLE_EQ(*cte.secantPerK, 0.5 / (1000 * 0.5));
    EXPECT_EQ(cte.error, "fit: fewer than 2 samples from 300.25 K to 300.75 K");
    EXPECT_FALSE(everythingComputed(a));
}

TEST(Definitions, RangeOutsideTheCurveHasNeither) {
    AnalysisRequest request = cteOver(400, 500);
    request.cte.push_back({301, 303});
    DataSetAnalysis a = analyse(kParabola, 1000, request);
    EXPECT_EQ(a.cte[0].error,
              "fit: fewer than 2 samples from 400.00 K to 500.00 K; "
              "secant: the curve never reaches 400.00 K; secant: the curve never reaches 500.00 K");
    EXPECT_FALSE(a.cte[0].secantPerK);
    // The next entry is computed all the same.
    EXPECT_TRUE(a.cte[1].error.empty());
    EXPECT_TRUE(a.cte[1].fitPerK);
}

TEST(Definitions, OneTemperatureGivesNoFit) {
    const auto repeated = pointsOf({{300, 0}, {301, 1}, {301, 5}, {302, 6}});
    DataSetAnalysis a = analyse(repeated, 1000, cteOver(300.5, 301.5));
    EXPECT_EQ(a.cte[0].samples, 2u);
    EXPECT_FALSE(a.cte[0].fitPerK);
    EXPECT_EQ(a.cte[0].error, "fit: every sample from 300.50 K to 301.50 K is at one temperature");
}

TEST(Definitions, WithoutL0NoCteButTheTgStillWorks) {
    for (double length : {0.0, -5.0}) {
        AnalysisRequest request = cteOver(300, 304);
        request.tg = {TgMethod::tangents, {300, 302}, {302, 304}};
        DataSetAnalysis a = analyse(kBend, length, request);
        EXPECT_FALSE(a.initialLengthUm);
        const CteResult& cte = a.cte[0];
        EXPECT_FALSE(cte.fitPerK);
        EXPECT_FALSE(cte.secantPerK);
        EXPECT_TRUE(cte.r2);  // needs no length
        EXPECT_EQ(cte.samples, 5u);
        EXPECT_EQ(cte.error, "no initial length: give --length");
        ASSERT_TRUE(a.tg->tgK) << a.tg->error;
        EXPECT_DOUBLE_EQ(*a.tg->tgK, 302);
        EXPECT_FALSE(everythingComputed(a));
    }
}

TEST(Definitions, TangentsMeetAtTg) {
    AnalysisRequest request;
    request.tg = {TgMethod::tangents, {300, 302}, {302, 304}};
    DataSetAnalysis a = analyse(kBend, 1000, request);
    const TgResult& tg = *a.tg;
    EXPECT_TRUE(tg.error.empty()) << tg.error;
    EXPECT_DOUBLE_EQ(*tg.tgK, 302);
    EXPECT_DOUBLE_EQ(*tg.tgC, 302 - 273.15);
    EXPECT_DOUBLE_EQ(*tg.slopeBelowUmPerK, 1);
    EXPECT_DOUBLE_EQ(*tg.slopeAboveUmPerK, 3);
    EXPECT_EQ(tg.below->fromK, 300);
    EXPECT_EQ(tg.above->toK, 304);
    EXPECT_TRUE(everythingComputed(a));
    // The ranges may be given either way round.
    request.tg = {TgMethod::tangents, {302, 304}, {300, 302}};
    EXPECT_DOUBLE_EQ(*analyse(kBend, 1000, request).tg->tgK, 302);
}

TEST(Definitions, TangentErrors) {
    struct Case {
        std::vector<SamplePoint> samples;
        TemperatureRange below, above;
        const char* error;
    };
    const Case cases[] = {
        {kParabola,
         {300, 300.5},
         {302, 304},
         "below: fewer than 2 samples from 300.00 K to 300.50 K"},
        {kParabola,
         {300, 302},
         {310, 320},
         "above: fewer than 2 samples from 310.00 K to 320.00 K"},
        {kParabola,
         {299, 299.5},
         {310, 320},
         "below: fewer than 2 samples from 299.00 K to 299.50 K; "
         "above: fewer than 2 samples from 310.00 K to 320.00 K"},
        {pointsOf({{300, 0}, {301, 2}, {302, 4}, {303, 6}, {304, 8}}),
         {300, 302},
         {302, 304},
         "the tangents are parallel"},
        {pointsOf({{300, 5}, {301, 5}, {302, 5}, {303, 5}}),
         {300, 301},
         {302, 303},
         "the tangents are parallel"},
    };
    for (const Case& c : cases) {
        AnalysisRequest request;
        request.tg = {TgMethod::tangents, c.below, c.above};
        DataSetAnalysis a = analyse(c.samples, 1000, request);
        EXPECT_EQ(a.tg->error, c.error);
        EXPECT_FALSE(a.tg->tgK);
        EXPECT_FALSE(everythingComputed(a));
    }
}

// dL = T - 300 to 310 K, then 3 um/K, exactly, at every kelvin to 320 K.
std::vector<SamplePoint> exactHinge() {
    std::vector<std::pair<float, float>> values;
    for (int k = 300; k <= 320; ++k)
        values.push_back({float(k), float(k <= 310 ? k - 300 : 10 + 3 * (k - 310))});
    return pointsOf(values);
}

TEST(Definitions, AutomaticTgOnAnExactHinge) {
    AnalysisRequest request;
    request.tg.method = TgMethod::automatic;
    DataSetAnalysis a = analyse(exactHinge(), 1000, request);
    const TgResult& tg = *a.tg;
    ASSERT_TRUE(tg.error.empty()) << tg.error;
    EXPECT_EQ(*tg.tgK, 310);
    EXPECT_EQ(*tg.tgC, 36.85);
    EXPECT_NEAR(*tg.slopeBelowUmPerK, 1, 1e-9);
    EXPECT_NEAR(*tg.slopeAboveUmPerK, 3, 1e-9);
    // The lines drawn: dL = T - 300 below, dL = 3 T - 920 above, meeting at (310, 10).
    EXPECT_NEAR(*tg.interceptBelowUm, -300, 1e-6);
    EXPECT_NEAR(*tg.interceptAboveUm, -920, 1e-6);
    EXPECT_EQ(tg.below->fromK, 300);
    EXPECT_EQ(tg.below->toK, 310);
    EXPECT_EQ(tg.above->fromK, 310);
    EXPECT_EQ(tg.above->toK, 320);
    EXPECT_TRUE(everythingComputed(a));
}

TEST(Definitions, AutomaticTgKeepsToItsRangeAndNeedsSamples) {
    struct Case {
        std::optional<TemperatureRange> range;
        std::vector<SamplePoint> samples;
        const char* error;
    };
    const Case cases[] = {
        {TemperatureRange{300, 309}, exactHinge(), "no transition found"},  // one straight part
        {TemperatureRange{300, 301}, exactHinge(), "fewer than 3 samples for a two-line fit"},
        {std::nullopt, pointsOf({{300, 1}, {300, 2}, {300, 3}}),
         "every sample is at one temperature"},
        {std::nullopt, {}, "fewer than 3 samples for a two-line fit"},
        {std::nullopt, pointsOf({{0, 0}, {5e5f, 1}, {1e6f, 2}}),
         "the temperature span is too wide for a break"},
    };
    for (const Case& c : cases) {
        AnalysisRequest request;
        request.tg.method = TgMethod::automatic;
        request.autoRange = c.range;
        DataSetAnalysis a = analyse(c.samples, 1000, request);
        EXPECT_EQ(a.tg->error, c.error);
        EXPECT_FALSE(a.tg->tgK);
        EXPECT_FALSE(a.tg->below);
        EXPECT_FALSE(everythingComputed(a));
    }
    // A bend in the outer tenth of the span is out of reach: the break stays
    // within 302 to 318 K.
    std::vector<std::pair<float, float>> early;
    for (int k = 300; k <= 320; ++k)
        early.push_back({float(k), float(k <= 301 ? k : 301 + 3 * (k - 301))});
    AnalysisRequest everything;
    everything.tg.method = TgMethod::automatic;
    EXPECT_EQ(*analyse(pointsOf(early), 1000, everything).tg->tgK, 302);
    // Restricted to the bend's neighbourhood the break is still found.
    AnalysisRequest request;
    request.tg.method = TgMethod::automatic;
    request.autoRange = TemperatureRange{305, 316};
    EXPECT_EQ(*analyse(exactHinge(), 1000, request).tg->tgK, 310);
}

TEST(Definitions, BreakAcceptanceRules) {
    BreakFit fit;
    fit.slopeBelow = 1.0;
    fit.slopeAbove = 1.25;  // differs by exactly 20% of the larger
    fit.residualStraight = 10;
    fit.residualBroken = 5;  // exactly half
    EXPECT_TRUE(isTransition(fit));
    fit.residualBroken = 5.01;
    EXPECT_FALSE(isTransition(fit));
    fit.residualBroken = 5;
    fit.slopeAbove = 1.24;
    EXPECT_FALSE(isTransition(fit));
    fit.slopeAbove = -1.0;  // opposite signs differ by far more
    EXPECT_TRUE(isTransition(fit));
    fit.slopeBelow = fit.slopeAbove = 0;
    fit.residualStraight = fit.residualBroken = 0;
    EXPECT_FALSE(isTransition(fit));
}

TEST(Definitions, NothingAskedIsEverythingComputed) {
    DataSetAnalysis a = analyse(kParabola, 1000, AnalysisRequest{});
    EXPECT_FALSE(a.tg);
    EXPECT_TRUE(a.cte.empty());
    EXPECT_TRUE(everythingComputed(a));
    EXPECT_EQ(a.samples, 5u);
    EXPECT_EQ(a.span->fromK, 300);
    EXPECT_EQ(a.span->toK, 304);
    EXPECT_FALSE(analyse({}, 1000, AnalysisRequest{}).span);
}

}  // namespace
}  // namespace keldran::analysis
