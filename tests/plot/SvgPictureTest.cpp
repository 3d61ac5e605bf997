// Our own SVG: every label is a <text> element whose text an XML parser
// reads back as it was given (cleaned), whatever the label holds; wild
// values give a well-formed file with finite numbers only.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "plot/Picture.h"
#include "plot/PlotFixtures.h"
#include "support/TestSupport.h"

namespace keldran::plot {
namespace {

// Python's XML parser prints the document's title, then each <text>
// element as "turned|plain<TAB>text", one to a line.
std::string textsOf(const std::string& svg) {
    test::TempDir dir;
    test::writeFile(dir / "plot.svg", svg);
    // Writing encoded bytes to sys.stdout.buffer gives UTF-8 whatever the locale, which print
    // would depend on. The script puts the title line out even when there is no title, so the
    // first line always belongs to it.
    test::writeFile(dir / "texts.py",
                    "import sys, xml.etree.ElementTree as E\n"
                    "n = '{http://www.w3.org/2000/svg}'\n"
                    "root = E.parse(sys.argv[1]).getroot()\n"
                    "title = root.find(n + 'title')\n"
                    "title = '' if title is None else title.text\n"
                    "sys.stdout.buffer.write((title + '\\n').encode())\n"
                    "for t in root.iter(n + 'text'):\n"
                    "    kind = 'turned' if 'rotate(-90)' in t.get('transform', '') else 'plain'\n"
                    "    sys.stdout.buffer.write((kind + '\\t' + t.text + '\\n').encode())\n");
    std::string output;
    // A malformed SVG makes the script exit with a non-zero status under either interpreter, and
    // so ends in the failure below; 2>&1 captures the parser's message for it.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (test::runCommand(std::string(python) + " " + (dir / "texts.py").string() + " " +
                                 (dir / "plot.svg").string() + " 2>&1",
                             &output) == 0)
            return output;
    }
    ADD_FAILURE() << "the SVG did not parse: " << output;
    return {};
}

TEST(SvgPictureTest, EveryLabelIsATextElementThatReadsBackAsGiven) {
    PlotDescription plot = test::risingLinePlot();
    // Brings together XML's five special characters, the noncharacter U+FFFE as raw UTF-8 and a
    // terminal escape sequence.
    plot.title = "a<b & \"c\" > 'd' \xEF\xBF\xBE 試料\x1b[31m";
    plot.xTitle = "T / \u00B0C";
    plot.yTitle = "\u0394L / \u00B5m";
    // Put in unescaped, this label would close its own element and open another.
    plot.series[0].label = "</text><script>";
    plot.series.push_back(test::straightSeries(300.0, 2.0, 500.0, 42.0, 50, 1));
    plot.series[1].label = "two  spaces\tand a tab";
    plot.glassTransitions.push_back(TgOverlay{
        {0.2, -60.0, 330.0, 420.0}, {0.2, -60.0, 380.0, 460.0}, 400.0, 20.0, "Tg = 400.0 K"});
    plot.cteRanges.push_back(CteOverlay{320.0, 360.0, {0.2, -60.0, 320.0, 360.0}, "α & β"});
    const std::string texts = textsOf(renderPicture(plot, PictureFormat::Svg));
    // The escape's ESC is dropped; U+FFFE, which XML refuses, becomes U+FFFD.
    const std::string title = "a<b & \"c\" > 'd' \uFFFD 試料[31m";
    EXPECT_EQ(texts.substr(0, texts.find('\n')), title);
    // The newlines on both sides make each entry match a whole line, so 300 is not found in 3000.
    // The document title is expected a second time here, as a drawn label. 300 and 500 can only be
    // x ticks, as y stays below 50.
    for (const std::string& line :
         {"plain\t" + title, std::string("plain\tT / \u00B0C"), std::string("turned\tΔL / µm"),
          std::string("plain\t</text><script>"), std::string("plain\ttwo  spaces and a tab"),
          std::string("plain\tTg = 400.0 K"), std::string("plain\tα & β"),
          std::string("plain\t300"), std::string("plain\t500")})
        EXPECT_NE(texts.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << texts;
}

TEST(SvgPictureTest, WildValuesGiveAWellFormedFileOfFiniteNumbers) {
    PlotDescription wild = test::risingLinePlot();
    wild.series[0].y[10] = std::numeric_limits<double>::quiet_NaN();
    // 1e300 and the largest double further down are finite, so a filter for NaN and infinity lets
    // them pass; it is the arithmetic on them that can overflow, as when a margin is added to the
    // largest double.
    wild.series[0].y[20] = 1e300;
    wild.series[0].x[30] = -std::numeric_limits<double>::infinity();
    wild.glassTransitions.push_back(TgOverlay{{1e200, -60.0, 330.0, 420.0},
                                              {0.2, -60.0, 380.0, 460.0},
                                              400.0,
                                              std::numeric_limits<double>::max(),
                                              "Tg"});
    wild.cteRanges.push_back(
        CteOverlay{std::numeric_limits<double>::infinity(), 0.0, {}, "no range"});
    // The empty description has no series, marks or titles and must still give a file that parses.
    for (const PlotDescription& plot : {wild, PlotDescription{}}) {
        const std::string svg =
            renderPicture(plot, PictureFormat::Svg, {kSmallestPictureSide, 900});
        // These searches see the labels as well, so no label in this test may contain nan, inf or
        // e+ itself.
        EXPECT_EQ(svg.find("nan"), std::string::npos);
        EXPECT_EQ(svg.find("inf"), std::string::npos);
        EXPECT_EQ(svg.find("e+"), std::string::npos);
        // Even a plot without a title prints one newline, so the result is empty only when no try
        // succeeded.
        EXPECT_NE(textsOf(svg).size(), 0u);
    }
}

}  // namespace
}  // namespace keldran::plot
