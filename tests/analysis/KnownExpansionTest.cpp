// Synthetic data sets of known expansion, read through the counts with
// noise: the fit recovers alpha within 2% and both Tg methods the transition
// within 1 K, in both sensitivities.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/DataSetAnalysis.h"
#include "analysis/SyntheticCurves.h"

namespace keldran::analysis {
namespace {

using test::KnownExpansion;

struct Sensitivity {
    const char* name;
    float resolution;
    double initialLengthUm;
};

// MICRO's 65 um of counts hold a shorter sample's expansion.
const Sensitivity kSensitivities[] = {{"MACRO", test::kMacroResolution, 5000},
                                      {"MICRO", test::kMicroResolution, 400}};

// The same two ranges serve the CTE entries and the tangents, so cte[0] belongs to the branch
// below the transition and cte[1] to the one above. 370 to 390 K is in neither, which keeps a
// rounded bend there out of the lines.
AnalysisRequest fullRequest() {
    AnalysisRequest request;
    request.cte = {{310, 370}, {390, 450}};
    request.tg = {TgMethod::tangents, {310, 370}, {390, 450}};
    return request;
}

// The tolerance is relative: a truth of 50e-6 with a fraction of 0.02 allows 1e-6 either way. A
// truth of 0 would demand an exact match.
void expectWithin(double value, double truth, double fraction, const char* what) {
    EXPECT_LE(std::fabs(value - truth), fraction * std::fabs(truth))
        << what << " " << value << " vs " << truth;
}

// Analyses the same samples twice, first with given ranges and then with the automatic search. The
// ASSERT macros need a void function and leave only this helper, so the caller's loop goes on to
// its next case.
void expectKnownExpansion(const std::vector<SamplePoint>& samples, const KnownExpansion& curve,
                          const char* name) {
    SCOPED_TRACE(name);
    const DataSetInput input{"RUN.DM", "rod", samples, curve.initialLengthUm};
    DataSetAnalysis a = analyseDataSet(input, fullRequest());
    // Guards the dereferences below, since a result that could not be computed is an empty
    // optional.
    ASSERT_TRUE(everythingComputed(a));
    expectWithin(*a.cte[0].fitPerK, curve.alphaBelow, 0.02, "fit below");
    expectWithin(*a.cte[1].fitPerK, curve.alphaAbove, 0.02, "fit above");
    // The secant rests on the samples within 1 K of each end, not on the whole range, so noise
    // moves it more than the fit and it gets 5% instead of 2%.
    expectWithin(*a.cte[0].secantPerK, curve.alphaBelow, 0.05, "secant below");
    expectWithin(*a.cte[1].secantPerK, curve.alphaAbove, 0.05, "secant above");
    EXPECT_GT(*a.cte[0].r2, 0.99);
    EXPECT_NEAR(*a.tg->tgK, curve.glassK, 1.0) << "tangents";

    AnalysisRequest automatic;
    automatic.tg.method = TgMethod::automatic;
    a = analyseDataSet(input, automatic);
    ASSERT_TRUE(a.tg->tgK) << a.tg->error;
    EXPECT_NEAR(*a.tg->tgK, curve.glassK, 1.0) << "auto";
    // The Tg slopes are in um/K; dividing by L0 makes them comparable with alpha.
    expectWithin(*a.tg->slopeBelowUmPerK / curve.initialLengthUm, curve.alphaBelow, 0.02, "m1");
    expectWithin(*a.tg->slopeAboveUmPerK / curve.initialLengthUm, curve.alphaAbove, 0.02, "m2");
}

TEST(KnownExpansion, HeatingRunInBothSensitivities) {
    for (const Sensitivity& s : kSensitivities) {
        KnownExpansion curve;
        curve.resolution = s.resolution;
        curve.initialLengthUm = s.initialLengthUm;
        for (uint32_t seed : {1u, 2u, 3u}) {
            curve.seed = seed;
            expectKnownExpansion(test::heatingRun(curve, 460, 3000), curve, s.name);
        }
    }
}

TEST(KnownExpansion, HeatingThenCoolingRun) {
    for (const Sensitivity& s : kSensitivities) {
        KnownExpansion curve;
        curve.resolution = s.resolution;
        curve.initialLengthUm = s.initialLengthUm;
        curve.seed = 7;
        // The request names no segment, and the default is the first heating, so the cooling leg
        // must not affect the results.
        expectKnownExpansion(test::heatingThenCoolingRun(curve, 460, 1500), curve, s.name);
    }
}

TEST(KnownExpansion, StraightLineHasNoTransition) {
    for (const Sensitivity& s : kSensitivities) {
        SCOPED_TRACE(s.name);
        KnownExpansion curve;
        curve.resolution = s.resolution;
        curve.initialLengthUm = s.initialLengthUm;
        // Equal coefficients on both sides remove the transition while the run is still generated
        // with its noise, so a break found here would be a false one.
        curve.alphaAbove = curve.alphaBelow;
        const auto samples = test::heatingRun(curve, 460, 3000);
        AnalysisRequest request;
        request.cte = {{310, 450}};
        request.tg.method = TgMethod::automatic;
        DataSetAnalysis a =
            analyseDataSet({"LINE.DM", "", samples, curve.initialLengthUm}, request);
        expectWithin(*a.cte[0].fitPerK, curve.alphaBelow, 0.02, "fit");
        EXPECT_EQ(a.tg->error, "no transition found: the curve shows no break");
        EXPECT_FALSE(a.tg->tgK);
        // The fit succeeded, but a requested Tg that was not found is enough to make the whole
        // analysis incomplete.
        EXPECT_FALSE(everythingComputed(a));
    }
}

TEST(KnownExpansion, LargestDataSetFindsItsTransition) {
    // 32767 samples over a wide span: the break grid is long and fine.
    KnownExpansion curve;
    curve.alphaBelow = 20e-6;
    curve.alphaAbove = 60e-6;
    curve.glassK = 700;
    const auto samples = test::heatingRun(curve, 1200, 32767);
    AnalysisRequest request;
    request.tg.method = TgMethod::automatic;
    DataSetAnalysis a = analyseDataSet({"BIG.DM", "", samples, curve.initialLengthUm}, request);
    ASSERT_TRUE(a.tg->tgK) << a.tg->error;
    // The tolerance stays at 1 K although the run is far longer and wider than those above.
    EXPECT_NEAR(*a.tg->tgK, 700, 1.0);
}

}  // namespace
}  // namespace keldran::analysis
