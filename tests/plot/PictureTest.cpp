/*
 * Renders plots to pictures in memory and judges them mostly by their decoded pixels. The pixel
 * tests share one path: a plot description is rendered as PNG and read back, the frame is located,
 * and pixels are then counted by colour at places worked out from that frame, so that no fixed
 * layout is assumed. Several tests also render a plain plot, to show that what they counted comes
 * from the title, marks or legend under test. Format names, size limits and odd input are checked
 * through return values and exceptions instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plot/Picture.h"
#include "plot/PlotFixtures.h"
#include "support/TestSupport.h"

namespace keldran::plot {
namespace {

using test::FoundFrame;
using test::RgbImage;

RgbImage pngOf(const PlotDescription& plot, PictureSize size = {}) {
    return test::readPng(renderPicture(plot, PictureFormat::Png, size));
}

TEST(PictureTest, FormatsFollowTheExtensionInAnyCase) {
    EXPECT_EQ(pictureFormatFor("out.svg"), PictureFormat::Svg);
    EXPECT_EQ(pictureFormatFor("dir.x/OUT.PNG"), PictureFormat::Png);
    EXPECT_EQ(pictureFormatFor("a.b.Pdf"), PictureFormat::Pdf);
    // In turn: an unknown extension, a known one without its dot, a dot with nothing after it, a
    // longer word that begins like a known one, and an empty name.
    for (const char* name : {"out.jpg", "png", "out.", "out.svgz", ""}) {
        EXPECT_FALSE(pictureFormatFor(name).has_value()) << name;
    }
}

TEST(PictureTest, PngHasTheSizeAskedWithOrWithoutPoints) {
    const PictureSize sizes[] = {{1200, 800},
                                 {640, 480},
                                 {kSmallestPictureSide, kSmallestPictureSide},
                                 {3000, 200},
                                 {200, 3000}};
    PlotDescription empty;
    empty.title = "Empty";
    // A series without samples offers no values to take an axis range from, yet the picture must
    // still come out at the size asked.
    empty.series.push_back(PlotSeries{"no samples", 0, {}, {}});
    for (const PictureSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        for (const PlotDescription& plot : {test::risingLinePlot(), empty}) {
            RgbImage image = pngOf(plot, size);
            EXPECT_EQ(image.width, size.width);
            EXPECT_EQ(image.height, size.height);
        }
    }
    EXPECT_EQ(pngOf(test::risingLinePlot()).width, 1200);  // the default size
}

TEST(PictureTest, SizesOutsideTheLimitsAreRefused) {
    const PictureSize sizes[] = {{0, 800},
                                 {1200, -1},
                                 {kSmallestPictureSide - 1, 100},
                                 {kLargestPictureSide + 1, 100},
                                 {10001, 10000},
                                 {kLargestPictureSide, kLargestPictureSide}};
    for (const PictureSize& size : sizes) {
        // SVG is asked for on purpose: the limits hold even for a format that is not made of
        // pixels.
        EXPECT_THROW(renderPicture(test::risingLinePlot(), PictureFormat::Svg, size),
                     std::invalid_argument);
    }
}

TEST(PictureTest, ARisingLineRunsFromLowerLeftToUpperRightInsideTheFrame) {
    RgbImage image = pngOf(test::risingLinePlot(), {900, 600});
    FoundFrame frame = test::findFrame(image);
    // The later checks measure from this frame, so the test stops if no plausible one was found.
    ASSERT_GT(frame.left, 0);
    ASSERT_GT(frame.right - frame.left, 600);
    ASSERT_GT(frame.bottom - frame.top, 350);
    int first = -1;
    int last = -1;
    // Rows count downwards, so a rising curve has a falling `middle`. Starting at the image
    // height, below the last row, lets the first column with a curve pass.
    double previousMiddle = image.height;
    for (int x = 0; x < image.width; ++x) {
        int lowest = -1;
        int highest = -1;
        for (int y = 0; y < image.height; ++y) {
            if (!image.isCurveBlue(x, y)) continue;
            ASSERT_TRUE(x > frame.left && x < frame.right && y > frame.top && y < frame.bottom)
                << "curve pixel outside the frame at " << x << "," << y;
            // The scan goes down the column, so the first hit is the top of the stroke and the
            // last hit its bottom.
            if (highest < 0) highest = y;
            lowest = y;
        }
        if (highest < 0) continue;
        if (first < 0) first = x;
        last = x;
        double middle = (lowest + highest) / 2.0;
        // One pixel of slack allows for the stroke's smoothed edges, which can shift the middle of
        // a column a little.
        EXPECT_LE(middle, previousMiddle + 1.0) << "the curve falls at x = " << x;
        previousMiddle = middle;
    }
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    // The data span the frame less its margins (2 % across, 5 % up and down).
    EXPECT_NEAR(first, frame.left + width * 0.02 / 1.04, 4);
    // Margins of 2 % at both ends make the frame 1.04 data spans wide, so one margin is 0.02 /
    // 1.04 of it, about 15 px in a frame of 800. Up and down, 5 % twice gives 0.05 / 1.1 in the
    // same way.
    EXPECT_NEAR(last, frame.right - width * 0.02 / 1.04, 4);
    auto curveRowsAt = [&](int x) {
        int sum = 0;
        int count = 0;
        for (int y = 0; y < image.height; ++y) {
            if (image.isCurveBlue(x, y)) sum += y, ++count;
        }
        // A column without curve pixels gives -1, which lies far from the expected rows and fails
        // the check.
        return count ? sum / count : -1;
    };
    // The rows are read two columns in from each end, because the outermost columns may hold only
    // the edge of the stroke.
    EXPECT_NEAR(curveRowsAt(first + 2), frame.bottom - height * 0.05 / 1.1, 6);
    EXPECT_NEAR(curveRowsAt(last - 2), frame.top + height * 0.05 / 1.1, 6);
}

// Dark pixels (text, marks) in a region of the image.
int darkPixels(const RgbImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    // Callers pass regions built around a point or a frame, which may reach past the image, so the
    // bounds are cut to it. Right and bottom are exclusive.
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, image.width); ++x) {
            count += image.isDark(x, y);
        }
    }
    return count;
}

TEST(PictureTest, KanjiAndKatakanaTitlesShowInTheFontsWeUse) {
    const std::string title = "エポキシ樹脂 試料 テスト";
    // Boxes drawn in place of missing glyphs would be dark pixels too, so the count below cannot
    // tell them from real text. The fonts are therefore checked first.
    EXPECT_EQ(missingGlyphCount(title), 0) << "no font for Japanese: install fonts-ipafont-gothic";
    EXPECT_EQ(missingGlyphCount("ΔL / µm, α = 12.3 ppm/K, T / °C"), 0);

    PlotDescription plot = test::risingLinePlot();
    plot.title = title;
    RgbImage withTitle = pngOf(plot);
    plot.title.clear();
    RgbImage without = pngOf(plot);
    FoundFrame frame = test::findFrame(withTitle);
    EXPECT_GT(darkPixels(withTitle, 0, 0, withTitle.width, frame.top - 2), 200);
    // The frame is looked up again, since the layout may change without a title. Exactly zero here
    // shows that the dark pixels counted above belong to the title.
    EXPECT_EQ(darkPixels(without, 0, 0, without.width, test::findFrame(without).top - 2), 0);
}

PlotDescription plotWithMarks() {
    PlotDescription plot = test::risingLinePlot();
    plot.cteRanges.push_back(
        CteOverlay{320.0, 360.0, {0.2, -60.0, 320.0, 360.0}, "α = 12.3 ppm/K"});
    plot.glassTransitions.push_back(TgOverlay{
        {0.2, -60.0, 330.0, 420.0}, {0.2, -60.0, 380.0, 460.0}, 400.0, 20.0, "Tg = 400.0 K"});
    return plot;
}

TEST(PictureTest, CteRangesAreShadedAndTgIsMarkedAndLabelled) {
    PlotDescription plot = plotWithMarks();
    RgbImage image = pngOf(plot);
    FoundFrame frame = test::findFrame(image);
    // Turns a temperature into a pixel column, for data from 300 to 500 with 2 % margins: the axis
    // starts at 296 and spans 208. So 400 gives 104 / 208, the middle of the frame, and 340 gives
    // 44 / 208, about a fifth of the way across.
    auto column = [&](double temperature) {
        double low = 300.0 - 200.0 * 0.02;
        return frame.left +
               static_cast<int>((temperature - low) / (200.0 * 1.04) * (frame.right - frame.left));
    };
    // This row lies inside the frame but well below the rising curve at the columns tested, so
    // colour found there comes from the shading.
    int nearBottom = frame.bottom - 10;
    EXPECT_FALSE(image.isWhite(column(340.0), nearBottom)) << "inside the range: shaded";
    EXPECT_TRUE(image.isWhite(column(450.0), nearBottom)) << "outside: plain";
    EXPECT_TRUE(image.isWhite(column(310.0), nearBottom));

    // The Tg label sits next to its marker; without the marks the place is empty.
    int x = column(400.0);
    int y = (frame.top + frame.bottom) / 2;
    int size = 150;
    EXPECT_GT(darkPixels(image, x - size, y - size, x + size, y + size), 300);
    RgbImage plain = pngOf(test::risingLinePlot());
    EXPECT_LT(darkPixels(plain, x - size, y - size, x + size, y + size), 20);
}

TEST(PictureTest, SeveralSeriesGetTheirOwnColoursAndALegendInTheFreeCorner) {
    PlotDescription plot = test::risingLinePlot();
    plot.series[0].label = "sample";
    // The second line runs close to the first, from lower left to upper right. That leaves the
    // upper left quarter free of curves, so blue or vermillion found there belongs to the legend.
    plot.series.push_back(test::straightSeries(300.0, 2.0, 500.0, 42.0, 1000, 1));
    plot.series[1].label = "repeat";
    RgbImage image = pngOf(plot);
    FoundFrame frame = test::findFrame(image);
    int quarterX = frame.left + (frame.right - frame.left) / 4;
    int quarterY = frame.top + (frame.bottom - frame.top) / 4;
    int blue = 0;
    int vermillion = 0;
    for (int y = frame.top; y < quarterY; ++y) {
        for (int x = frame.left; x < quarterX; ++x) {
            blue += image.isCurveBlue(x, y);
            vermillion += image.isCurveVermillion(x, y);
        }
    }
    EXPECT_GT(blue, 20) << "the legend's sample lines in the upper left corner";
    EXPECT_GT(vermillion, 20);
    EXPECT_GT(darkPixels(image, frame.left, frame.top, quarterX, quarterY), 100) << "its labels";

    RgbImage single = pngOf(test::risingLinePlot());
    // Starting 10 px inside the frame keeps its own lines out of the count.
    EXPECT_EQ(darkPixels(single, frame.left + 10, frame.top + 10, quarterX, quarterY), 0)
        << "one series: no legend";
}

TEST(PictureTest, WildValuesAndEmptyPlotsDrawInEveryFormat) {
    PlotDescription wild = plotWithMarks();
    // \xff cannot occur in UTF-8, and XML 1.0 does not allow the control character \x1b, so a
    // title copied unchanged would spoil the SVG.
    wild.title = "bad \xff\x1b title";
    wild.series[0].y[10] = std::numeric_limits<double>::quiet_NaN();
    wild.series[0].y[20] = 1e300;
    wild.glassTransitions[0].above.slope = 1e200;
    // The range starts at infinity and ends at 0, so it is both unbounded and reversed.
    wild.cteRanges.push_back(CteOverlay{std::numeric_limits<double>::infinity(), 0.0, {}, "x"});
    for (PictureFormat format : {PictureFormat::Svg, PictureFormat::Png, PictureFormat::Pdf}) {
        // The default description has no series at all. For both plots the test asks only that
        // rendering returns some bytes without throwing, not what the picture shows.
        for (const PlotDescription& plot : {wild, PlotDescription{}}) {
            EXPECT_FALSE(renderPicture(plot, format).empty());
        }
    }
}

}  // namespace
}  // namespace keldran::plot
