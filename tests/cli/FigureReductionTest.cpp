// Many data sets in one plot, each cut down to the samples that set the
// extent and its curve read again as it is drawn: the text plot and the
// pictures are the ones the whole samples give, for recorded-like runs on
// every axis, in small and large windows, with the CTE and Tg overlays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/SyntheticCurves.h"
#include "cli/FigureReduction.h"
#include "plot/Picture.h"
#include "plot/TextPlot.h"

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

// The second read, from the whole samples again, each asked for noted.
struct ReadAgain {
    const std::vector<FigureDataSet>& whole;
    std::vector<size_t> asked;

    CurvesReadAgain::Reader reader() {
        return [this](size_t set) {
            asked.push_back(set);
            return whole[set].samples;
        };
    }
};

TEST(FigureReduction, TheCutDownSetsAndTheirCurvesReadAgainDrawTheSamePlot) {
    struct Case {
        FigureAxes axes;
        bool overlays;
    };
    const Case kCases[] = {
        {{}, true},
        {{false, true, false, true}, true},  // strain on Celsius; one set without L0
        {{true, false, false, false}, false},
        {{true, true, false, false}, false},
    };
    const plot::TextPlotOptions kWindows[] = {{80, 23, false}, {211, 60, true}, {12, 5, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.axes.timeOnX << c.axes.strainOnY);
        std::vector<FigureDataSet> whole;
        for (int k = 0; k < 4; ++k) whole.push_back(recordedSet(k, c.overlays));
        if (c.axes.strainOnY) whole[1].initialLengthUm = 0;
        std::vector<FigureDataSet> cut = whole;
        for (FigureDataSet& set : cut) {
            keepExtentSamples(set, c.axes);
            EXPECT_LE(set.samples.size(), 5u);
            if (set.analysis) {
                EXPECT_LE(set.analysis->analysed.capacity(), 2u);
            }
        }
        const FigureBuild expected = buildFigure(whole, c.axes);
        const FigureBuild outline = buildFigure(cut, c.axes);
        EXPECT_EQ(outline.warnings, expected.warnings);
        EXPECT_EQ(outline.status, expected.status);
        const std::vector<size_t> drawn =
            c.axes.strainOnY ? std::vector<size_t>{0, 2, 3} : std::vector<size_t>{0, 1, 2, 3};
        for (const plot::TextPlotOptions& text : kWindows) {
            ReadAgain again{whole, {}};
            CurvesReadAgain curves(cut, outline, c.axes, again.reader());
            EXPECT_EQ(plot::renderTextPlot(outline.plot, text, std::ref(curves)),
                      plot::renderTextPlot(expected.plot, text))
                << text.columns;
            EXPECT_EQ(again.asked, drawn);
        }
        std::vector<plot::PictureFormat> formats{plot::PictureFormat::Svg};
        if (KELDRAN_PICTURES) formats.push_back(plot::PictureFormat::Png);
        for (plot::PictureFormat format : formats) {
            ReadAgain again{whole, {}};
            CurvesReadAgain curves(cut, outline, c.axes, again.reader());
            EXPECT_TRUE(plot::renderPicture(outline.plot, format, {}, std::ref(curves)) ==
                        plot::renderPicture(expected.plot, format))
                << static_cast<int>(format);
            EXPECT_EQ(again.asked, drawn);
        }
    }
}

}  // namespace
}  // namespace keldran
