// Each definition checked exactly on small hand-made curves, whose values
// are exact in single and double precision.
#include <gtest/gtest.h>

#include <cmath>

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

// Runs the whole analysis rather than single functions, so results and error texts are checked as
// a caller gets them. A length of 0 or less counts as no L0.
DataSetAnalysis analyse(const std::vector<SamplePoint>& samples, double lengthUm,
                        const AnalysisRequest& request) {
    return analyseDataSet(DataSetInput{"RUN.DM", "rod", samples, lengthUm}, request);
}

// The Tg method keeps its default, which asks for no Tg. Tests push further ranges or set tg
// afterwards; results come back in the order of request.cte.
AnalysisRequest cteOver(double fromK, double toK) {
    AnalysisRequest request;
    request.cte.push_back({fromK, toK});
    return request;
}

// dL = (T - 300)^2 every 0.25 K from 300 to 320 K: exact in singles.
std::vector<SamplePoint> denseParabola() {
    std::vector<std::pair<float, float>> values;
    // Both ends are included, giving 81 samples. Quarters and their squares are short binary
    // fractions that a float holds without rounding: q = 5 gives 301.25 K and 1.5625 um.
    for (int q = 0; q <= 80; ++q) values.push_back({300 + q / 4.0f, (q / 4.0f) * (q / 4.0f)});
    return pointsOf(values);
}

// Slope 1 um/K to 310 K, then 3 um/K, every 0.25 K from 300 to 320 K.
std::vector<SamplePoint> denseHinge() {
    std::vector<std::pair<float, float>> values;
    for (int q = 0; q <= 80; ++q) {
        const float d = q / 4.0f;
        // Both branches give 10 um at d = 10, so the curve has a kink but no step. At 320 K it
        // reaches 10 + 3 * 10 = 40 um.
        values.push_back({300 + d, d <= 10 ? d : 10 + 3 * (d - 10)});
    }
    return pointsOf(values);
}

TEST(Definitions, FitIsTheLeastSquaresSlopeOverL0) {
    DataSetAnalysis a = analyse(kParabola, 1000, cteOver(300, 304));
    ASSERT_EQ(a.cte.size(), 1u);
    const CteResult& cte = a.cte[0];
    EXPECT_EQ(cte.samples, 5u);
    // Sxx = 10, Sxy = 40, Syy = 174: slope 4, SSres = 14.
    EXPECT_DOUBLE_EQ(*cte.fitPerK, 4.0 / 1000);
    EXPECT_DOUBLE_EQ(*cte.r2, 1.0 - 14.0 / 174.0);
    // The RMS divides by all 5 samples, while the slope's uncertainty on the next line divides by
    // the 3 degrees of freedom left after fitting two parameters, then by Sxx and L0.
    EXPECT_DOUBLE_EQ(*cte.residualRmsUm, std::sqrt(14.0 / 5));
    EXPECT_DOUBLE_EQ(*cte.fitPerKU, std::sqrt(14.0 / 3 / 10) / 1000);
    EXPECT_EQ(cte.used->fromK, 300);
    EXPECT_EQ(cte.used->toK, 304);
    // Five samples a kelvin apart are too few for the secant's local lines.
    EXPECT_FALSE(cte.secantPerK);
    // rfind from position 0 can match only at the start, so this is a prefix test. The 304 K end
    // also has just two samples in reach, 303 and 304 K, and its reason is left unchecked.
    EXPECT_EQ(cte.error.rfind("secant: 2 samples within 1 K of 300.00 K, fewer than 5", 0), 0u)
        << cte.error;

    // The range's ends are inclusive; the span used is the samples'.
    EXPECT_EQ(fitLine(kParabola, {301, 303}).samples, 3u);
    const LineFit inner = fitLine(kParabola, {300.5, 303.5});
    EXPECT_EQ(inner.samples, 3u);
    EXPECT_EQ(inner.used->fromK, 301);
    EXPECT_EQ(inner.used->toK, 303);
    // A flat curve is fitted exactly.
    LineFit flat = fitLine(pointsOf({{300, 7}, {301, 7}, {302, 7}}), {300, 302});
    // Syy is 0 here, so 1 - SSres / Syy would be 0 / 0. The fit must report an R2 of 1 instead of
    // NaN.
    EXPECT_EQ(*flat.slope, 0.0);
    EXPECT_EQ(*flat.r2, 1.0);
    EXPECT_EQ(*flat.slopeError, 0.0);
}

TEST(Definitions, SecantTakesEachEndFromALineOver1KEitherSide) {
    // Over a full window of the parabola the line's value at the centre is
    // the window's mean, (A - 300)^2 plus the same 0.41667 at both ends.
    struct Case {
        double fromK, toK;
    };
    // The first two ranges end on whole kelvins, where nine samples lie evenly around each end.
    // The third has ends between samples, so its windows are lopsided: around 302.1 K the samples
    // run from 301.25 to 303 K, with their mean at 302.125 K.
    for (const Case c : {Case{305, 315}, Case{301, 319}, Case{302.1, 310.35}}) {
        DataSetAnalysis a = analyse(denseParabola(), 1000, cteOver(c.fromK, c.toK));
        const CteResult& cte = a.cte[0];
        ASSERT_TRUE(cte.secantPerK) << c.fromK << ":" << c.toK << " " << cte.error;
        // The offset common to both ends cancels in the difference, leaving the parabola's own
        // secant. For 305 to 315 K that is (225 - 25) / (1000 * 10) = 0.02 per K.
        const double exact = ((c.toK - 300) * (c.toK - 300) - (c.fromK - 300) * (c.fromK - 300)) /
                             (1000 * (c.toK - c.fromK));
        // Only with both ends on whole kelvins do the offsets cancel, which allows the tight
        // tolerance; otherwise a small remainder is left.
        const bool onGrid = c.fromK == std::floor(c.fromK) && c.toK == std::floor(c.toK);
        EXPECT_NEAR(*cte.secantPerK, exact, onGrid ? 1e-12 : 2e-4) << c.fromK << ":" << c.toK;
        EXPECT_TRUE(cte.error.empty()) << cte.error;
    }
    // The ends' spans are the samples' within 1 K.
    const CteResult cte = analyse(denseParabola(), 1000, cteOver(305, 315)).cte[0];
    EXPECT_EQ(cte.secantFromUsed->fromK, 304);
    EXPECT_EQ(cte.secantFromUsed->toK, 306);
    EXPECT_EQ(cte.secantToUsed->toK, 316);
}

TEST(Definitions, SecantEndsNeedFiveSamplesWithin1K) {
    struct Case {
        double fromK, toK;
        const char* error;
    };
    // A window cut off by the end of the data still counts if five samples remain: at 300 K these
    // are 300 to 301 K in quarters. At 320.5 K only 319.5, 319.75 and 320 K are in reach.
    const Case cases[] = {
        {300, 320, ""},  // 5 samples each, at the very ends
        {301, 320.5, "secant: 3 samples within 1 K of 320.50 K, fewer than 5"},
        {290, 330,
         "secant: 0 samples within 1 K of 290.00 K, fewer than 5; "
         "secant: 0 samples within 1 K of 330.00 K, fewer than 5"},
    };
    for (const Case& c : cases) {
        const CteResult cte = analyse(denseParabola(), 1000, cteOver(c.fromK, c.toK)).cte[0];
        EXPECT_EQ(cte.error, c.error) << c.fromK << ":" << c.toK;
        // The fit succeeds in each of these cases, so the error holds secant reasons alone and is
        // empty exactly when the secant exists. One bad end is enough to drop it.
        EXPECT_EQ(cte.secantPerK.has_value(), std::string(c.error).empty());
    }
}

TEST(Definitions, RangeBetweenSamplesHasNeitherFitNorSecant) {
    // The samples lie at whole kelvins, so none falls between 300.25 and 300.75 K. The secant
    // windows reach 300 and 301 K, which is still too few.
    DataSetAnalysis a = analyse(kParabola, 1000, cteOver(300.25, 300.75));
    const CteResult& cte = a.cte[0];
    EXPECT_EQ(cte.samples, 0u);
    EXPECT_FALSE(cte.fitPerK);
    EXPECT_FALSE(cte.r2);
    EXPECT_FALSE(cte.used);
    EXPECT_FALSE(cte.secantPerK);
    // Fit and secant are judged independently and their reasons are joined with "; ", the fit's
    // first.
    EXPECT_EQ(cte.error.rfind("fit: fewer than 2 samples from 300.25 K to 300.75 K; secant: ", 0),
              0u)
        << cte.error;
    EXPECT_FALSE(everythingComputed(a));
}

TEST(Definitions, RangeOutsideTheCurveHasNeither) {
    AnalysisRequest request = cteOver(400, 500);
    request.cte.push_back({305, 315});
    DataSetAnalysis a = analyse(denseParabola(), 1000, request);
    EXPECT_EQ(a.cte[0].error,
              "fit: fewer than 2 samples from 400.00 K to 500.00 K; "
              "secant: 0 samples within 1 K of 400.00 K, fewer than 5; "
              "secant: 0 samples within 1 K of 500.00 K, fewer than 5");
    EXPECT_FALSE(a.cte[0].secantPerK);
    // The next entry is computed all the same.
    EXPECT_TRUE(a.cte[1].error.empty());
    EXPECT_TRUE(a.cte[1].fitPerK);
}

TEST(Definitions, OneTemperatureGivesNoFit) {
    // The range holds only the two samples at 301 K. Two pass the count check, but their
    // temperature spread Sxx is 0 and the slope would divide by it, so this case needs its own
    // reason.
    const auto repeated = pointsOf({{300, 0}, {301, 1}, {301, 5}, {302, 6}});
    DataSetAnalysis a = analyse(repeated, 1000, cteOver(300.5, 301.5));
    EXPECT_EQ(a.cte[0].samples, 2u);
    EXPECT_FALSE(a.cte[0].fitPerK);
    EXPECT_EQ(a.cte[0].error.rfind(
                  "fit: every sample from 300.50 K to 301.50 K is at one temperature", 0),
              0u);
}

TgChoice tangents(TemperatureRange below, TemperatureRange above) {
    return {TgMethod::tangents, below, above};
}

TEST(Definitions, WithoutL0NoCteButTheTgStillWorks) {
    // Zero and negative lengths are treated alike: the length is reported as absent, and no
    // coefficient is computed with it.
    for (double length : {0.0, -5.0}) {
        AnalysisRequest request = cteOver(301, 319);
        request.tg = tangents({300, 308}, {312, 320});
        DataSetAnalysis a = analyse(denseHinge(), length, request);
        EXPECT_FALSE(a.initialLengthUm);
        const CteResult& cte = a.cte[0];
        EXPECT_FALSE(cte.fitPerK);
        EXPECT_FALSE(cte.secantPerK);
        EXPECT_TRUE(cte.r2);  // needs no length
        // 301 to 319 K in quarter kelvins is 18 * 4 + 1 = 73 samples; the line is still fitted
        // although its slope cannot be divided by L0.
        EXPECT_EQ(cte.samples, 73u);
        EXPECT_EQ(cte.error, "no initial length: give --length");
        // The tangents are fitted to dL in um, and a common factor 1 / L0 would not move their
        // meeting point, so Tg needs no length.
        ASSERT_TRUE(a.tg->tgK) << a.tg->error;
        EXPECT_NEAR(*a.tg->tgK, 310, 1e-9);
        EXPECT_FALSE(everythingComputed(a));
    }
}

TEST(Definitions, TangentsMeetAtTg) {
    AnalysisRequest request;
    // The ranges leave out 308 to 312 K, so each line sees one straight branch. With d = T - 300
    // the lines are d and 3 d - 20, which meet at d = 10, that is 310 K.
    request.tg = tangents({300, 308}, {312, 320});
    DataSetAnalysis a = analyse(denseHinge(), 1000, request);
    const TgResult& tg = *a.tg;
    EXPECT_TRUE(tg.error.empty()) << tg.error;
    EXPECT_NEAR(*tg.tgK, 310, 1e-9);
    EXPECT_NEAR(*tg.tgC, 310 - 273.15, 1e-9);
    EXPECT_NEAR(*tg.tgKU, 0, 1e-6);  // exact lines
    EXPECT_NEAR(*tg.slopeBelowUmPerK, 1, 1e-12);
    EXPECT_NEAR(*tg.slopeAboveUmPerK, 3, 1e-12);
    EXPECT_EQ(tg.samplesBelow, 33u);
    EXPECT_EQ(tg.samplesAbove, 33u);
    EXPECT_NEAR(*tg.r2Below, 1, 1e-12);
    EXPECT_EQ(tg.below->fromK, 300);
    EXPECT_EQ(tg.above->toK, 320);
    EXPECT_TRUE(everythingComputed(a));
}

TEST(Definitions, TangentsUncertaintyFromBothLines) {
    // Noise of +-0.5 um alternating on the hinge: each line's standard error
    // at the meeting point, over the difference of the slopes.
    std::vector<std::pair<float, float>> values;
    for (int q = 0; q <= 80; ++q) {
        const float d = q / 4.0f;
        // Each range starts and ends on an even q, so the noise is symmetric about its middle. It
        // shifts both lines by the same small amount without tilting them, and the meeting point
        // stays at 310 K.
        values.push_back({300 + d, (d <= 10 ? d : 10 + 3 * (d - 10)) + (q % 2 ? 0.5f : -0.5f)});
    }
    AnalysisRequest request;
    request.tg = tangents({300, 308}, {312, 320});
    const TgResult tg = *analyse(pointsOf(values), 1000, request).tg;
    ASSERT_TRUE(tg.tgK) << tg.error;
    const LineFit below = fitLine(pointsOf(values), {300, 308});
    const LineFit above = fitLine(pointsOf(values), {312, 320});
    const double t = *tg.tgK;
    // 304 and 316 are the mean temperatures of the two ranges, 33 their sample counts. A line's
    // error grows with distance from its mean, here about 6 K, and the two variances add because
    // the lines share no samples. The result is about 0.17 K.
    const double expected =
        std::sqrt(below.residualVariance * (1.0 / 33 + (t - 304) * (t - 304) / below.sumSquaresK) +
                  above.residualVariance * (1.0 / 33 + (t - 316) * (t - 316) / above.sumSquaresK)) /
        std::fabs(*below.slope - *above.slope);
    EXPECT_NEAR(*tg.tgKU, expected, 1e-12);
    // These fixed bounds do not depend on fitLine, so an error in its variance that both sides of
    // the comparison above share would still show here.
    EXPECT_GT(*tg.tgKU, 0.05);
    EXPECT_LT(*tg.tgKU, 0.5);
}

TEST(Definitions, EveryTangentCheckIsThatEntrysError) {
    struct Case {
        TemperatureRange below, above;
        const char* error;
    };
    const std::vector<SamplePoint> straight = [] {
        std::vector<std::pair<float, float>> values;
        for (int q = 0; q <= 80; ++q) values.push_back({300 + q / 4.0f, 2 * (q / 4.0f)});
        return pointsOf(values);
    }();
    // Each case fails one rule for the tangent ranges: order, overlap, data limits, or enough
    // samples and span. In the fifth, 300 to 301.5 K holds 7 samples over 1.5 K, so two reasons
    // are reported together. In the last, no sample lies between 312.1 and 312.2 K.
    const Case cases[] = {
        {{312, 320},
         {300, 308},
         "the below range 312.00 K to 320.00 K does not lie wholly under the above range "
         "300.00 K to 308.00 K"},
        {{300, 312},
         {308, 320},
         "the below range 300.00 K to 312.00 K does not lie wholly under the above range "
         "308.00 K to 320.00 K"},
        {{295, 308},
         {312, 320},
         "below: 295.00 K to 308.00 K is not inside the data (300.00 K to 320.00 K)"},
        {{300, 308},
         {312, 321},
         "above: 312.00 K to 321.00 K is not inside the data (300.00 K to 320.00 K)"},
        {{300, 301.5},
         {312, 320},
         "below: 7 samples from 300.00 K to 301.50 K, fewer than 10; below: the samples from "
         "300.00 K to 301.50 K span less than 2 K"},
        {{300, 308}, {312.1, 312.2}, "above: fewer than 2 samples from 312.10 K to 312.20 K"},
    };
    for (const Case& c : cases) {
        AnalysisRequest request;
        request.tg = tangents(c.below, c.above);
        DataSetAnalysis a = analyse(denseHinge(), 1000, request);
        EXPECT_EQ(a.tg->error, c.error);
        EXPECT_FALSE(a.tg->tgK);
        EXPECT_FALSE(everythingComputed(a));
    }
    // Slopes within 5% of each other, and lines that meet outside the data.
    AnalysisRequest request;
    request.tg = tangents({300, 308}, {312, 320});
    EXPECT_EQ(analyse(straight, 1000, request).tg->error,
              "the slopes differ by 0.0%, less than 5%");
    std::vector<std::pair<float, float>> stepped;  // 1 um/K, then 1.1 um/K and 5 um higher
    for (int q = 0; q <= 80; ++q) {
        const float d = q / 4.0f;
        // d = 1.1 d + 5 gives d = -50, so the lines meet near 250 K, far below the data. The
        // slopes differ by 0.1 / 1.1, about 9%, which passes the 5% rule and lets the check of the
        // meeting point be reached.
        stepped.push_back({300 + d, d <= 10 ? d : 1.1f * d + 5});
    }
    request.tg = tangents({300, 308}, {312, 320});
    const TgResult outside = *analyse(pointsOf(stepped), 1000, request).tg;
    // 1.1f is not exact, so the temperature printed in the middle of the message is left open and
    // only the text around it is compared.
    EXPECT_EQ(outside.error.rfind("the tangents meet at ", 0), 0u) << outside.error;
    EXPECT_NE(outside.error.find(", outside the data (300.00 K to 320.00 K)"), std::string::npos)
        << outside.error;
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
    // With autoRange unset the search covers the whole heating run.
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
    // Intercepts are values at 0 K, extrapolated over some 300 K. A slope error of 1e-9 grows to
    // about 3e-7 um there, hence the wider tolerance than for the slopes.
    EXPECT_NEAR(*tg.interceptAboveUm, -920, 1e-6);
    // The spans fitted: the samples within a third of the span (6.67 K) of
    // the break's window.
    EXPECT_EQ(tg.below->fromK, 304);
    EXPECT_EQ(tg.below->toK, 310);
    EXPECT_EQ(tg.above->fromK, 310);
    EXPECT_EQ(tg.above->toK, 316);
    ASSERT_EQ(tg.transitions.size(), 1u);
    EXPECT_EQ(tg.transitions[0].tgK, 310);
    EXPECT_TRUE(everythingComputed(a));
}

TEST(Definitions, AutomaticTgKeepsToItsRangeAndSaysWhyThereIsNone) {
    struct Case {
        std::optional<TemperatureRange> range;
        std::vector<SamplePoint> samples;
        const char* error;
    };
    // The first range ends before the kink at 310 K and so sees a straight line; the second holds
    // only 5 samples. An empty data set gives the same reason as a run that never heats.
    const Case cases[] = {
        {TemperatureRange{300, 309.5}, denseHinge(),
         "no transition found: the curve shows no break"},
        {TemperatureRange{300, 301}, denseHinge(), "no transition found: too few samples"},
        // A run held at one temperature has no heating to analyse.
        {std::nullopt, pointsOf(std::vector<std::pair<float, float>>(30, {300, 1})),
         "the run has no heating segment"},
        {std::nullopt, {}, "the run has no heating segment"},
        {std::nullopt, denseParabola(), "no transition found: the curve bends smoothly"},
        // The hinge 1 K from the start of the search: its break is at the edge.
        {TemperatureRange{309, 320}, denseHinge(),
         "no transition found: the break lies at the edge of the search"},
    };
    for (const Case& c : cases) {
        AnalysisRequest request;
        request.tg.method = TgMethod::automatic;
        request.autoRange = c.range;
        DataSetAnalysis a = analyse(c.samples, 1000, request);
        EXPECT_EQ(a.tg->error, c.error);
        EXPECT_FALSE(a.tg->tgK);
        // A failed search must leave neither spans nor transitions behind, so that a caller cannot
        // take a rejected break for a result.
        EXPECT_FALSE(a.tg->below);
        EXPECT_TRUE(a.tg->transitions.empty());
        EXPECT_FALSE(everythingComputed(a));
    }
    // Restricted to the bend's neighbourhood the break is still found.
    AnalysisRequest request;
    request.tg.method = TgMethod::automatic;
    request.autoRange = TemperatureRange{303, 318};
    EXPECT_EQ(*analyse(denseHinge(), 1000, request).tg->tgK, 310);
}

TEST(Definitions, BreakAcceptanceRules) {
    BreakFit fit;
    fit.slopeBelow = 1.0;
    fit.slopeAbove = 1.25;  // differs by exactly 20% of the larger
    fit.residualStraight = 10;
    fit.residualBroken = 5;  // exactly half
    // Both limits are inclusive: 0.25 / 1.25 is 20% and 5 / 10 is one half. The changes below step
    // just past one limit at a time; a slope of 1.24 gives 0.24 / 1.24, about 19.4%.
    EXPECT_TRUE(breaksClearly(fit));
    fit.residualBroken = 5.01;
    EXPECT_FALSE(breaksClearly(fit));
    fit.residualBroken = 5;
    fit.slopeAbove = 1.24;
    EXPECT_FALSE(breaksClearly(fit));
    fit.slopeAbove = -1.0;  // opposite signs differ by far more
    EXPECT_TRUE(breaksClearly(fit));
    // With everything 0 both inclusive limits would hold as equalities, so a perfectly flat curve
    // has to be refused explicitly.
    fit.slopeBelow = fit.slopeAbove = 0;
    fit.residualStraight = fit.residualBroken = 0;
    EXPECT_FALSE(breaksClearly(fit));
    // A quadratic fits a parabola exactly and a hinge not at all.
    const std::vector<CurvePoint> parabola = sortedPoints(denseParabola(), std::nullopt);
    EXPECT_NEAR(quadraticResidual(parabola), 0, 1e-6);
    EXPECT_GT(quadraticResidual(sortedPoints(denseHinge(), std::nullopt)), 10);
}

TEST(Definitions, NothingAskedIsEverythingComputed) {
    // An entry that was not requested is absent rather than failed, so it does not count against
    // everythingComputed. The sample count and span are filled in regardless, except that an empty
    // data set has no span.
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
