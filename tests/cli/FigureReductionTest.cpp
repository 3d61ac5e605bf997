// Many data sets in one text plot, each cut down to the samples it shows: the
// text is the one the whole samples give, for recorded-like runs on every
// axis, in small and large windows, with the CTE and Tg overlays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/SyntheticCurves.h"
#include "cli/FigureReduction.h"
#include "plot/TextPlot.h"
#include "plot/TextPlotLayout.h"

namespace keldran {
namespace {

using namespace analysis::test;

// Heated through a hinge, held, cooled and heated again, noisy, drifting.
FigureDataSet recordedSet(int k, bool analysed) {
    RecordedRun run;
    run.length = transitionsCurve(5000, 300, {380 + 3.0 * k}, {60e-6, 180e-6});
    run.legs = {{470, 5, 0}, {0, 0, 600 + 60.0 * k}, {320, 3, 0}, {480, 5, 0}};
    run.samplingTenths = 5 + 3 * k;
    run.temperatureNoiseK = 0.1;
    run.lengthNoiseCounts = 20;
    run.driftUmPerHour = 0.5 * k;
    run.seed = 11 + k;
    FigureDataSet set;
    set.fileName = "D" + std::to_string(k) + ".DM";
    set.sampleName = "rod " + std::to_string(k);
    set.initialLengthUm = 5000;
    set.samples = record(run);
    if (k == 2)  // a few unreadable samples break the curve
        for (size_t i = 4000; i < 4010; ++i)
            set.samples[i].lengthUm = std::numeric_limits<float>::quiet_NaN();
    if (analysed) {
        analysis::AnalysisRequest request;
        request.cte = {{330, 370}, {420, 460}};
        request.tg = {analysis::TgMethod::tangents, {320, 365}, {400, 460}};
        set.analysis = analysis::analyseDataSet(
            {set.fileName, set.sampleName, set.samples, set.initialLengthUm}, request);
    }
    return set;
}

// The two reads the command makes, the second from the whole samples again.
std::vector<FigureDataSet> cutDown(const std::vector<FigureDataSet>& whole, const FigureAxes& axes,
                                   const plot::TextPlotOptions& text) {
    std::vector<FigureDataSet> sets = whole;
    for (FigureDataSet& set : sets) keepExtentSamples(set, axes);
    const plot::TextPlan plan =
        plot::planTextPlot(buildFigure(sets, axes).plot, text.columns, text.rows);
    const bool minutes = timeInMinutes(sets);
    for (size_t i = 0; i < sets.size(); ++i) {
        sets[i].samples = whole[i].samples;
        keepDrawnSamples(sets[i], axes, minutes, plan.x, plan.y);
    }
    return sets;
}

TEST(FigureReduction, TheCutDownSetsDrawTheSameTextPlot) {
    struct Case {
        FigureAxes axes;
        bool overlays;
    };
    const Case kCases[] = {
        {{}, true},
        {{false, true, false, true}, true},  // strain on Celsius
        {{true, false, false, false}, false},
        {{true, true, false, false}, false},
    };
    const plot::TextPlotOptions kWindows[] = {{80, 23, false}, {211, 60, true}, {12, 5, false}};
    for (const Case& c : kCases) {
        std::vector<FigureDataSet> whole;
        for (int k = 0; k < 4; ++k) whole.push_back(recordedSet(k, c.overlays));
        for (const plot::TextPlotOptions& text : kWindows) {
            const std::vector<FigureDataSet> cut = cutDown(whole, c.axes, text);
            const FigureBuild expected = buildFigure(whole, c.axes);
            const FigureBuild got = buildFigure(cut, c.axes);
            EXPECT_EQ(plot::renderTextPlot(got.plot, text),
                      plot::renderTextPlot(expected.plot, text))
                << c.axes.timeOnX << c.axes.strainOnY << " " << text.columns;
            EXPECT_EQ(got.warnings, expected.warnings);
            EXPECT_EQ(got.status, expected.status);
            size_t kept = 0, all = 0;
            for (size_t i = 0; i < cut.size(); ++i) {
                kept += cut[i].samples.size();
                all += whole[i].samples.size();
            }
            // Noisy temperatures cross the dot columns often: fewer kept in narrow plots.
            EXPECT_LT(kept * (text.columns < 100 ? 3 : 1), all) << text.columns;
        }
    }
}

}  // namespace
}  // namespace keldran
