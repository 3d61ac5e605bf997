// The vector pictures read back by programs that are not ours: Python's XML
// parser and librsvg for the SVG, poppler for the PDF.
#include <gtest/gtest.h>

#include <string>

#include "plot/Picture.h"
#include "plot/PlotFixtures.h"
#include "support/TestSupport.h"

namespace keldran::plot {
namespace {

using test::FoundFrame;
using test::RgbImage;

bool haveTool(const std::string& name) {
    // The shell's exit status is the answer, and the output is thrown away. The name goes into the
    // command unquoted, so it must be a plain word.
    return test::runCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

PlotDescription markedPlot() {
    PlotDescription plot = test::risingLinePlot();
    plot.title = "試料 テスト";
    // The numbers agree with each other: 0.2 * 400 - 60 = 20, so the mark at (400, 20) lies on
    // both lines.
    plot.glassTransitions.push_back(TgOverlay{
        {0.2, -60.0, 330.0, 420.0}, {0.2, -60.0, 380.0, 460.0}, 400.0, 20.0, "Tg = 400.0 K"});
    return plot;
}

// Which cells of a coarse grid over the frame hold curve pixels.
std::vector<bool> curveCells(const RgbImage& image, const FoundFrame& frame) {
    constexpr int kAcross = 24;
    constexpr int kDown = 16;
    std::vector<bool> cells(kAcross * kDown, false);
    for (int y = frame.top; y <= frame.bottom; ++y) {
        for (int x = frame.left; x <= frame.right; ++x) {
            if (!image.isCurveBlue(x, y)) continue;
            // Cells are counted from the image's own frame, so a small shift between two renderers
            // does not matter. The + 1 keeps the last pixel in range: in a frame from 100 to 899,
            // x = 899 gives 799 * 24 / 800 = 23, the last column.
            int column = (x - frame.left) * kAcross / (frame.right - frame.left + 1);
            int row = (y - frame.top) * kDown / (frame.bottom - frame.top + 1);
            cells[row * kAcross + column] = true;
        }
    }
    return cells;
}

TEST(PictureReadBackTest, SvgIsWellFormedAndLibrsvgDrawsWhatWeDraw) {
    // A machine without these programs skips the test instead of failing it.
    if (!haveTool("rsvg-convert") || !haveTool("python3"))
        GTEST_SKIP() << "needs librsvg2-bin, python3";
    test::TempDir dir;
    PlotDescription plot = markedPlot();
    test::writeFile(dir / "plot.svg", renderPicture(plot, PictureFormat::Svg));
    std::string output;
    // The parser exits with an error if the XML is not well formed, and 2>&1 brings its message
    // into `output` for the failure report.
    ASSERT_EQ(test::runCommand("python3 -c 'import sys, xml.etree.ElementTree as E; "
                               "print(E.parse(sys.argv[1]).getroot().attrib[\"width\"])' " +
                                   (dir / "plot.svg").string() + " 2>&1",
                               &output),
              0)
        << output;
    EXPECT_EQ(output, "1200px\n");
    ASSERT_EQ(test::runCommand("rsvg-convert -o " + (dir / "librsvg.png").string() + " " +
                                   (dir / "plot.svg").string() + " 2>&1",
                               &output),
              0)
        << output;

    RgbImage theirs = test::readPng(test::readFile(dir / "librsvg.png"));
    RgbImage ours = test::readPng(renderPicture(plot, PictureFormat::Png));
    // The frames are compared in pixels, which makes sense only for images of equal size, so the
    // test stops here if they differ.
    ASSERT_EQ(theirs.width, ours.width);
    ASSERT_EQ(theirs.height, ours.height);
    FoundFrame theirFrame = test::findFrame(theirs);
    FoundFrame ourFrame = test::findFrame(ours);
    EXPECT_NEAR(theirFrame.left, ourFrame.left, 2);
    EXPECT_NEAR(theirFrame.right, ourFrame.right, 2);
    EXPECT_NEAR(theirFrame.top, ourFrame.top, 2);
    EXPECT_NEAR(theirFrame.bottom, ourFrame.bottom, 2);

    std::vector<bool> theirCells = curveCells(theirs, theirFrame);
    std::vector<bool> ourCells = curveCells(ours, ourFrame);
    int both = 0;
    int either = 0;
    for (size_t i = 0; i < ourCells.size(); ++i) {
        both += theirCells[i] && ourCells[i];
        either += theirCells[i] || ourCells[i];
    }
    EXPECT_GT(both, 20);
    // Of the cells touched by either curve, nine in ten must be touched by both: with 40 in
    // either, at least 36. Two images without a curve would pass this as 0 >= 0, which the check
    // for more than 20 shared cells rules out.
    EXPECT_GE(both * 10, either * 9) << "the curves cover different parts of the frame";

    auto darkAbove = [](const RgbImage& image, int top) {
        int count = 0;
        // The count stops two rows short of the frame, so that its line and blended edge are not
        // taken for text.
        for (int y = 0; y < top - 2; ++y) {
            for (int x = 0; x < image.width; ++x) count += image.isDark(x, y);
        }
        return count;
    };
    int ourTitle = darkAbove(ours, ourFrame.top);
    EXPECT_GT(ourTitle, 200);
    // Renderers smooth glyph edges differently, so the counts only have to be close: for 1000 dark
    // pixels of ours, 700 to 1300 pass.
    EXPECT_NEAR(darkAbove(theirs, theirFrame.top), ourTitle, ourTitle * 0.3) << "the title";
}

// The value of a "Name:   value" line of pdfinfo's output.
std::string infoField(const std::string& pdfinfo, const std::string& name) {
    // The newline put in front lets the first line be found like the others, and ties a name to
    // the start of its line.
    std::string output = "\n" + pdfinfo;
    size_t at = output.find("\n" + name + ":");
    if (at == std::string::npos) return "(none)";
    // The + 2 steps over the newline and the colon. For "\nPages:   1", `at` is 0, the search
    // starts at 7 and finds the value at 10.
    size_t start = output.find_first_not_of(' ', at + name.size() + 2);
    return output.substr(start, output.find('\n', start) - start);
}

TEST(PictureReadBackTest, PdfOpensInPopplerWithOnePageOfTheSizeAsked) {
    if (!haveTool("pdfinfo")) GTEST_SKIP() << "needs poppler-utils";
    test::TempDir dir;
    test::writeFile(dir / "plot.pdf", renderPicture(markedPlot(), PictureFormat::Pdf, {842, 595}));
    std::string output;
    ASSERT_EQ(test::runCommand("pdfinfo " + (dir / "plot.pdf").string() + " 2>&1", &output), 0)
        << output;
    EXPECT_EQ(infoField(output, "Pages"), "1");
    // pdfinfo may add the name of a paper format after the size, so only the 13 characters of "842
    // x 595 pts" are compared.
    EXPECT_EQ(infoField(output, "Page size").substr(0, 13), "842 x 595 pts");
    EXPECT_EQ(infoField(output, "Title"), "試料 テスト");
}

}  // namespace
}  // namespace keldran::plot
