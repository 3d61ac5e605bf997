// Runs as an instrument records them (noise over the whole range, drift,
// settling, holds, cooling legs, several sampling times, both sensitivities)
// from curves of known expansion: the segments of the programme, no
// transition where the curve only bends, every transition of a blend, the
// secant's spread, a blank taken off, alpha(T) of a metal.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "analysis/AlphaCurve.h"
#include "analysis/DataSetAnalysis.h"
#include "analysis/SyntheticCurves.h"

namespace keldran::analysis {
namespace {

using test::LengthCurve;
using test::ProgrammeLeg;
using test::RecordedRun;

struct Sensitivity {
    const char* name;
    float resolution;
    double initialLengthUm;  // MICRO's 65 um of counts hold a shorter specimen's expansion
};
const Sensitivity kMacro{"MACRO", test::kMacroResolution, 5000};
const Sensitivity kMicro{"MICRO", test::kMicroResolution, 500};

// alpha of copper and aluminium, per kelvin, roughly as the reference tables
// give them.
const std::vector<std::pair<double, double>> kCopper = {
    {300, 16.7e-6}, {400, 17.6e-6}, {500, 18.3e-6},  {600, 18.9e-6},  {700, 19.6e-6},
    {800, 20.3e-6}, {900, 21.0e-6}, {1000, 21.8e-6}, {1100, 22.8e-6}, {1200, 24.0e-6}};
const std::vector<std::pair<double, double>> kAluminium = {
    {300, 23.1e-6}, {400, 24.9e-6}, {500, 26.5e-6}, {600, 28.3e-6},
    {700, 30.4e-6}, {800, 33.2e-6}, {900, 36.9e-6}};

RecordedRun runOf(const Sensitivity& s, LengthCurve length, std::vector<ProgrammeLeg> legs,
                  int samplingTenths = 10, uint32_t seed = 1) {
    RecordedRun run;
    run.length = std::move(length);
    run.legs = std::move(legs);
    run.samplingTenths = samplingTenths;
    run.resolution = s.resolution;
    run.seed = seed;
    run.driftUmPerHour = 0.2;
    return run;
}

DataSetAnalysis analyse(const std::vector<SamplePoint>& samples, double lengthUm,
                        const AnalysisRequest& request) {
    return analyseDataSet({"RUN.DM", "specimen", samples, lengthUm}, request);
}

AnalysisRequest automaticTg() {
    AnalysisRequest request;
    request.tg.method = TgMethod::automatic;
    return request;
}

TEST(RecordedRun, SegmentsFollowTheProgramme) {
    // Heat, hold, cool, hold, heat again, at several sampling times; a stall
    // of 20 s in the first ramp is no segment.
    const std::vector<ProgrammeLeg> legs = {{350, 5, 0},  {0, 0, 20},  {420, 5, 0}, {0, 0, 600},
                                            {320, 10, 0}, {0, 0, 300}, {400, 2, 0}};
    for (int tenths : {5, 20, 100}) {
        SCOPED_TRACE(tenths);
        const auto samples = test::record(
            runOf(kMacro, test::transitionsCurve(5000, 300, {}, {50e-6}), legs, tenths));
        const DataSetAnalysis a = analyse(samples, 5000, automaticTg());
        const std::vector<SegmentKind> kinds = {SegmentKind::heating, SegmentKind::hold,
                                                SegmentKind::cooling, SegmentKind::hold,
                                                SegmentKind::heating};
        ASSERT_EQ(a.segments.size(), kinds.size());
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            EXPECT_EQ(a.segments[i].kind, kinds[i]) << i;
            EXPECT_EQ(a.segments[i].index, static_cast<int>(i) + 1);
        }
        // Contiguous, and each ends within two samples of the programme's turn.
        for (std::size_t i = 0; i + 1 < a.segments.size(); ++i)
            EXPECT_EQ(a.segments[i].end, a.segments[i + 1].begin);
        EXPECT_EQ(a.segments.back().end, samples.size());
        const double turns[] = {1460, 2060, 2660, 2960};  // s
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(a.segments[i].toS, turns[i], 2.0 * tenths / 10 + 1) << i;
        EXPECT_EQ(a.segment, 1);
    }
}

TEST(RecordedRun, HeatCoolRunsUseTheFirstHeatingByDefault) {
    // A polystyrene-like run heated to 450 K and cooled back: the cooling leg
    // is the same curve but shifted by 8 um, as a specimen that has relaxed.
    for (const Sensitivity& s : {kMacro, kMicro}) {
        SCOPED_TRACE(s.name);
        const LengthCurve heating =
            test::transitionsCurve(s.initialLengthUm, 300, {373}, {70e-6, 200e-6}, 1.0);
        RecordedRun run = runOf(s, heating, {{450, 5, 0}, {0, 0, 300}, {300, 5, 0}}, 10, 3);
        run.length = [heating, s](double kelvin) { return heating(kelvin); };
        std::vector<SamplePoint> samples = test::record(run);
        const std::size_t turn = 1800 + 300;  // s: the cooling starts
        for (std::size_t i = turn; i < samples.size(); ++i)
            samples[i].lengthUm -= static_cast<float>(0.0016 * s.initialLengthUm);

        AnalysisRequest request = automaticTg();
        request.cte = {{310, 360}};
        const DataSetAnalysis a = analyse(samples, s.initialLengthUm, request);
        ASSERT_EQ(a.segments.size(), 3u);
        EXPECT_EQ(a.segment, 1);
        ASSERT_TRUE(a.tg->tgK) << a.tg->error;
        EXPECT_NEAR(*a.tg->tgK, 373, 1.0);
        EXPECT_NEAR(*a.cte[0].fitPerK, 70e-6, 1.5e-6);
        EXPECT_GT(*a.cte[0].r2, 0.999);

        request.segment = {SegmentPick::firstCooling, 0};
        const DataSetAnalysis cooling = analyse(samples, s.initialLengthUm, request);
        EXPECT_EQ(cooling.segment, 3);
        EXPECT_NEAR(*cooling.cte[0].fitPerK, 70e-6, 1.5e-6);
        request.segment = {SegmentPick::all, 0};
        const DataSetAnalysis all = analyse(samples, s.initialLengthUm, request);
        EXPECT_FALSE(all.segment);
        EXPECT_LT(*all.cte[0].r2, 0.99);  // the two legs do not lie on one line
    }
}

TEST(RecordedRun, CurvesThatOnlyBendHaveNoTransition) {
    struct Case {
        const char* name;
        LengthCurve length;
        double endK;
    };
    for (const Sensitivity& s : {kMacro, kMicro}) {
        const double l0 = s.initialLengthUm / (s.resolution == kMacro.resolution ? 1 : 2);
        const Case cases[] = {
            {"fused silica", test::transitionsCurve(l0, 300, {}, {0.55e-6}), 900},
            {"aluminium to 900 K", test::tableCurve(l0, 300, kAluminium), 900},
            {"copper to 1200 K", test::tableCurve(l0, 300, kCopper), 1200},
            {"alpha rising smoothly 50 to 150 ppm/K",
             test::transitionsCurve(l0 / 4, 300, {375}, {50e-6, 150e-6}, 25), 450},
            {"alpha rising linearly", test::tableCurve(l0 / 4, 300, {{300, 50e-6}, {450, 150e-6}}),
             450},
        };
        for (const Case& c : cases) {
            for (uint32_t seed : {1u, 2u}) {
                SCOPED_TRACE(std::string(s.name) + " " + c.name + " " + std::to_string(seed));
                const auto samples =
                    test::record(runOf(s, c.length, test::rampTo(c.endK, 10), 20, seed));
                const DataSetAnalysis a = analyse(samples, l0, automaticTg());
                EXPECT_FALSE(a.tg->tgK) << *a.tg->tgK;
                EXPECT_EQ(a.tg->error.rfind("no transition found: ", 0), 0u) << a.tg->error;
            }
        }
    }
}

TEST(RecordedRun, PolymersGiveTgWithin1KByBothMethods) {
    struct Polymer {
        const char* name;
        double glassK, below, above, roundingK;
        TgChoice tangents;
    };
    const Polymer polymers[] = {
        {"polystyrene", 373, 70e-6, 200e-6, 1.5, {TgMethod::tangents, {320, 360}, {385, 430}}},
        {"epoxy", 423, 60e-6, 180e-6, 2.0, {TgMethod::tangents, {340, 405}, {440, 470}}},
        {"sharp", 400, 50e-6, 150e-6, 0, {TgMethod::tangents, {330, 390}, {410, 460}}},
    };
    for (const Sensitivity& s : {kMacro, kMicro}) {
        const double l0 = s.initialLengthUm / (s.resolution == kMacro.resolution ? 1 : 4);
        for (const Polymer& p : polymers) {
            for (int tenths : {5, 20}) {
                SCOPED_TRACE(std::string(s.name) + " " + p.name + " " + std::to_string(tenths));
                RecordedRun run = runOf(
                    s, test::transitionsCurve(l0, 300, {p.glassK}, {p.below, p.above}, p.roundingK),
                    {{0, 0, 600}, {480, 3, 0}}, tenths, 5);
                run.settlingUm = 2;
                const auto samples = test::record(run);
                AnalysisRequest request = automaticTg();
                request.skipSeconds = 300;
                const DataSetAnalysis a = analyse(samples, l0, request);
                ASSERT_TRUE(a.tg->tgK) << a.tg->error;
                EXPECT_EQ(a.tg->transitions.size(), 1u);
                EXPECT_NEAR(*a.tg->tgK, p.glassK, 1.0) << "auto";
                request.tg = p.tangents;
                const DataSetAnalysis t = analyse(samples, l0, request);
                ASSERT_TRUE(t.tg->tgK) << t.tg->error;
                EXPECT_NEAR(*t.tg->tgK, p.glassK, 1.0) << "tangents";
                EXPECT_LT(*t.tg->tgKU, 1.0);
            }
        }
    }
}

TEST(RecordedRun, EveryTransitionOfABlendAndNoneBetween) {
    for (const Sensitivity& s : {kMacro, kMicro}) {
        SCOPED_TRACE(s.name);
        const double l0 = s.initialLengthUm / (s.resolution == kMacro.resolution ? 1 : 4);
        const auto samples = test::record(
            runOf(s, test::transitionsCurve(l0, 300, {373, 423}, {60e-6, 120e-6, 200e-6}, 1.0),
                  test::rampTo(480, 5), 10, 9));
        const DataSetAnalysis a = analyse(samples, l0, automaticTg());
        ASSERT_EQ(a.tg->transitions.size(), 2u) << a.tg->error;
        EXPECT_NEAR(a.tg->transitions[0].tgK, 373, 1.0);
        EXPECT_NEAR(a.tg->transitions[1].tgK, 423, 1.0);
        EXPECT_EQ(*a.tg->tgK, a.tg->transitions[0].tgK);  // "tg" is the first
        // Each side's slope comes from 25 K of the curve only.
        EXPECT_NEAR(a.tg->transitions[0].slopeBelowUmPerK / l0, 60e-6, 6e-6);
        EXPECT_NEAR(a.tg->transitions[1].slopeAboveUmPerK / l0, 200e-6, 10e-6);
    }
}

TEST(RecordedRun, ABreakAtTheEdgeOfTheSearchIsNoTransition) {
    const auto samples =
        test::record(runOf(kMacro, test::transitionsCurve(5000, 300, {373}, {70e-6, 200e-6}),
                           test::rampTo(460, 5), 10, 4));
    AnalysisRequest request = automaticTg();
    request.autoRange = TemperatureRange{368, 450};
    const DataSetAnalysis a = analyse(samples, 5000, request);
    EXPECT_FALSE(a.tg->tgK) << *a.tg->tgK;
    EXPECT_EQ(a.tg->error, "no transition found: the break lies at the edge of the search");
    request.autoRange = TemperatureRange{330, 450};
    EXPECT_NEAR(*analyse(samples, 5000, request).tg->tgK, 373, 1.0);
}

double spread(const std::vector<double>& values) {
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    double sum = 0;
    for (double v : values) sum += (v - mean) * (v - mean);
    return std::sqrt(sum / (values.size() - 1));
}

TEST(RecordedRun, TheSecantSpreadsAboutAsLittleAsTheFit) {
    // 1 um of noise (10 MACRO counts) over 40 K: each end's line over 2 K
    // holds about a twentieth of the samples, so the secant spreads about
    // twice as much as the fit (it spread twelve times as much from single
    // samples).
    std::vector<double> fits, secants;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        RecordedRun run = runOf(kMacro, test::transitionsCurve(5000, 300, {}, {50e-6}),
                                test::rampTo(360, 2), 10, seed);
        run.lengthNoiseCounts = 10;
        AnalysisRequest request;
        request.cte = {{310, 350}};
        const CteResult cte = analyse(test::record(run), 5000, request).cte[0];
        ASSERT_TRUE(cte.error.empty()) << cte.error;
        fits.push_back(*cte.fitPerK);
        secants.push_back(*cte.secantPerK);
    }
    EXPECT_LT(spread(secants), 3 * spread(fits)) << spread(secants) << " " << spread(fits);
    // The fit's own uncertainty says how much it spreads.
    RecordedRun run =
        runOf(kMacro, test::transitionsCurve(5000, 300, {}, {50e-6}), test::rampTo(360, 2), 10, 99);
    run.lengthNoiseCounts = 10;
    AnalysisRequest request;
    request.cte = {{310, 350}};
    const CteResult cte = analyse(test::record(run), 5000, request).cte[0];
    EXPECT_NEAR(*cte.fitPerKU, spread(fits), 0.4 * spread(fits));
    EXPECT_NEAR(*cte.residualRmsUm, 1.0, 0.1);
}

TEST(RecordedRun, ABlankSubtractedGivesTheSpecimensOwnCte) {
    // The instrument expands 8 ppm/K of the specimen's length on heating and
    // on cooling alike; the specimen's own CTE is 0.55 ppm/K.
    const std::vector<ProgrammeLeg> legs = {{700, 10, 0}, {0, 0, 300}, {320, 10, 0}};
    const LengthCurve instrument = test::transitionsCurve(5000, 300, {}, {8e-6});
    const LengthCurve specimen = test::transitionsCurve(5000, 300, {}, {0.55e-6});
    RecordedRun measured = runOf(
        kMacro, [&](double k) { return specimen(k) + instrument(k); }, legs, 20, 11);
    RecordedRun blankRun = runOf(kMacro, instrument, legs, 20, 12);
    BlankRun blank{"BLANK.DM", test::record(blankRun)};
    const auto samples = test::record(measured);
    AnalysisRequest request;
    request.cte = {{350, 650}};
    DataSetInput input{"RUN.DM", "silica", samples, 5000, &blank};
    for (SegmentPick pick : {SegmentPick::firstHeating, SegmentPick::firstCooling}) {
        request.segment = {pick, 0};
        const DataSetAnalysis a = analyseDataSet(input, request);
        ASSERT_TRUE(a.cte[0].error.empty()) << a.cte[0].error;
        EXPECT_EQ(a.blank, "BLANK.DM");
        EXPECT_NEAR(*a.cte[0].fitPerK * 1e6, 0.55, 0.05);
        EXPECT_NEAR(*a.cte[0].secantPerK * 1e6, 0.55, 0.1);
    }
    // Without the blank the instrument is measured too, and the drift of
    // 0.2 um/h over 30 min of heating, 0.067 ppm/K.
    input.blank = nullptr;
    request.segment = {};
    EXPECT_NEAR(*analyseDataSet(input, request).cte[0].fitPerK * 1e6, 8.55 + 0.067, 0.03);

    // A blank that stops short of the specimen's span, and one with no cooling.
    RecordedRun shortRun = runOf(kMacro, instrument, {{650, 10, 0}, {0, 0, 300}, {320, 10, 0}});
    BlankRun shortBlank{"SHORT.DM", test::record(shortRun)};
    input.blank = &shortBlank;
    DataSetAnalysis a = analyseDataSet(input, request);
    EXPECT_EQ(a.runError.rfind("the blank SHORT.DM covers ", 0), 0u) << a.runError;
    EXPECT_NE(a.runError.find(" of the heating segment"), std::string::npos) << a.runError;
    EXPECT_EQ(a.cte[0].error, a.runError);
    EXPECT_FALSE(everythingComputed(a));
    BlankRun heatingOnly{"HEAT.DM", test::record(runOf(kMacro, instrument, test::rampTo(700, 10)))};
    input.blank = &heatingOnly;
    request.segment = {SegmentPick::firstCooling, 0};
    EXPECT_EQ(analyseDataSet(input, request).runError,
              "the blank HEAT.DM has no 1st cooling segment");
}

TEST(RecordedRun, AlphaOfAMetalFollowsItsTable) {
    for (const Sensitivity& s : {kMacro, kMicro}) {
        SCOPED_TRACE(s.name);
        const double l0 = s.initialLengthUm / (s.resolution == kMacro.resolution ? 1 : 2);
        const auto samples = test::record(
            runOf(s, test::tableCurve(l0, 300, kCopper), test::rampTo(1200, 5), 10, 21));
        // A 40 K window keeps the noise of its slope to about 0.1 ppm/K.
        const std::vector<AlphaRow> rows = alphaCurve(samples, l0, 40, 293.15);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(std::fmod(rows.front().temperatureK, 4), 0);
        EXPECT_EQ(rows[1].temperatureK - rows[0].temperatureK, 4);
        const auto tableAt = [](double kelvin) {
            for (std::size_t i = 0; i + 1 < kCopper.size(); ++i)
                if (kelvin <= kCopper[i + 1].first)
                    return kCopper[i].second + (kCopper[i + 1].second - kCopper[i].second) *
                                                   (kelvin - kCopper[i].first) /
                                                   (kCopper[i + 1].first - kCopper[i].first);
            return kCopper.back().second;
        };
        // The drift of 0.2 um/h at 5 K/min adds to every coefficient.
        const double drift = 0.2 / 3600 / (5.0 / 60) / l0;
        int checked = 0;
        for (const AlphaRow& row : rows) {
            if (std::fmod(row.temperatureK, 100) != 0) continue;
            ++checked;
            ASSERT_TRUE(row.alphaPerK);
            EXPECT_NEAR(*row.alphaPerK, tableAt(row.temperatureK) + drift, 0.4e-6)
                << row.temperatureK;
        }
        EXPECT_EQ(checked, 8);  // 400 to 1100 K
        // The reference 20 C lies outside the run: no mean coefficient.
        EXPECT_FALSE(rows.front().meanAlphaPerK);
        // From 300 K the mean is the integral's average.
        const std::vector<AlphaRow> fromStart = alphaCurve(samples, l0, 40, 305);
        for (const AlphaRow& row : fromStart) {
            if (row.temperatureK != 1000) continue;
            const LengthCurve truth = test::tableCurve(1, 305, kCopper);
            ASSERT_TRUE(row.meanAlphaPerK);
            EXPECT_NEAR(*row.meanAlphaPerK, truth(1000) / (1000 - 305) + drift, 0.05e-6);
        }
    }
}

}  // namespace
}  // namespace keldran::analysis
