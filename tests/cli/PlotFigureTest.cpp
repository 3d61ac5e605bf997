// From data sets and their analysis to what the plot draws: lines across the
// analysed span, a Tg label in its curve's colour and none outside the data,
// an overlay titled by no single sample, alpha(T) on the y axis.
#include <gtest/gtest.h>

#include "analysis/SyntheticCurves.h"
#include "cli/PlotFigure.h"

namespace keldran {
namespace {

// A hinge at 380 K heated from 300 to 460 K, L0 5000 um.
FigureDataSet hingeSet(const std::string& name, const analysis::AnalysisRequest& request) {
    analysis::test::RecordedRun run;
    run.length = analysis::test::transitionsCurve(5000, 300, {380}, {60e-6, 180e-6});
    run.legs = analysis::test::rampTo(460, 5);
    FigureDataSet set;
    set.fileName = name + ".DM";
    set.sampleName = name;
    set.initialLengthUm = 5000;
    set.samples = analysis::test::record(run);
    set.analysis = analysis::analyseDataSet(
        {set.fileName, set.sampleName, set.samples, set.initialLengthUm}, request);
    return set;
}

analysis::AnalysisRequest cteAndTangents() {
    analysis::AnalysisRequest request;
    request.cte = {{310, 370}};
    request.tg = {analysis::TgMethod::tangents, {310, 370}, {400, 450}};
    return request;
}

TEST(PlotFigure, LinesAcrossTheSpanAndTgInItsCurvesColour) {
    const std::vector<FigureDataSet> sets = {hingeSet("A", cteAndTangents()),
                                             hingeSet("B", cteAndTangents())};
    const FigureBuild build = buildFigure(sets, FigureAxes{});
    EXPECT_EQ(build.status, 0);
    EXPECT_EQ(build.plot.title, "");  // the legend names both
    ASSERT_EQ(build.plot.cteRanges.size(), 2u);
    const plot::CteOverlay& cte = build.plot.cteRanges[0];
    EXPECT_LT(cte.fit.xFrom, 301);  // across the data, not only 310 to 370 K
    EXPECT_GT(cte.fit.xTo, 459);
    EXPECT_GE(cte.xFrom, 310);  // the shading is the span used
    EXPECT_LE(cte.xTo, 370);
    EXPECT_NE(cte.label.find("\u00B1"), std::string::npos) << cte.label;
    EXPECT_NE(cte.label.find(" K)"), std::string::npos) << cte.label;
    ASSERT_EQ(build.plot.glassTransitions.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const plot::TgOverlay& tg = build.plot.glassTransitions[i];
        EXPECT_EQ(tg.colourIndex, i);
        EXPECT_NEAR(tg.x, 380, 1);
        EXPECT_LT(tg.below.xFrom, 301);
        EXPECT_GT(tg.above.xTo, 459);
    }
    EXPECT_EQ(buildFigure({sets[0]}, FigureAxes{}).plot.title, "A");
}

TEST(PlotFigure, NoTgOutsideTheDataAndAlphaOnY) {
    // A Tg the tangents put outside the data is not drawn, and said so.
    FigureDataSet set = hingeSet("A", cteAndTangents());
    set.analysis->tg->tgK = 470;
    FigureBuild build = buildFigure({set}, FigureAxes{});
    EXPECT_TRUE(build.plot.glassTransitions.empty());
    EXPECT_EQ(build.status, 1);
    ASSERT_EQ(build.warnings.size(), 1u);
    EXPECT_EQ(build.warnings[0], "A.DM: Tg 470.0 K lies outside the data: not drawn");

    analysis::AnalysisRequest alpha;
    alpha.alpha = true;
    FigureAxes axes;
    axes.alphaOnY = true;
    build = buildFigure({hingeSet("A", alpha)}, axes);
    EXPECT_EQ(build.status, 0);
    EXPECT_EQ(build.plot.yTitle, "\u03B1 / (ppm/K)");
    const plot::PlotSeries& series = build.plot.series.at(0);
    ASSERT_FALSE(series.x.empty());
    for (std::size_t i = 0; i < series.x.size(); ++i) {
        const double x = series.x[i];
        const double expected = x < 370 ? 60 : x > 390 ? 180 : series.y[i];
        EXPECT_NEAR(series.y[i], expected, 5) << x;
    }
}

}  // namespace
}  // namespace keldran
