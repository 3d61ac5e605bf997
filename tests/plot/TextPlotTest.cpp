/*
 * Renders plots as terminal text and reads the lines back to see whether curves, marks, statements
 * and colours are where the data puts them. axisLineIndex finds the x axis line, dotsOf turns the
 * braille cells above it into dot rows by column, and the curve test compares those with rows
 * computed from the y range. The other tests cover sizes from zero to huge, what gives way when
 * rows are short, and control characters in labels.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "plot/PlotFixtures.h"
#include "plot/PlotText.h"
#include "plot/TextPlot.h"

namespace keldran::plot {
namespace {

// Takes out colour and style sequences, which end in m. Other escape sequences stay in the line.
std::string withoutSgr(const std::string& line) {
    return std::regex_replace(line, std::regex("\x1b\\[[0-9;]*m"), "");
}

// The braille dots of the grid lines (those between the top and the x axis
// line) as (x, y) in dots, y growing downwards; the grid starts after the
// y axis column.
struct Dots {
    // Grows only as far as the rightmost dot; a column without dots before it has an empty list.
    std::vector<std::vector<int>> rowsByColumn;  // for each dot column, its dot rows
};

// Moves at past the character it reads, so the caller's loop goes by characters and not bytes. The
// lead byte alone decides the size, so the text has to be well-formed.
char32_t codePointAt(const std::string& text, size_t& at) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return text[at++];
    int size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = lead & (0x7F >> (size + 1));
    for (int i = 1; i < size; ++i) cp = (cp << 6) | (text[at + i] & 0x3F);
    at += size;
    return cp;
}

Dots dotsOf(const std::vector<std::string>& lines, int firstGridLine, int gridLines) {
    Dots dots;
    // Bit n of the offset from U+2800 is the dot at bitX[n], bitY[n]. The first six bits go down
    // the left and then the right column of the top three rows, and bits 6 and 7 are the bottom
    // row: U+2840 is the lower left dot alone.
    const int bitX[8] = {0, 0, 0, 1, 1, 1, 0, 1};
    const int bitY[8] = {0, 1, 2, 0, 1, 2, 3, 3};
    for (int row = 0; row < gridLines; ++row) {
        const std::string& line = lines[firstGridLine + row];
        // Skips the tick labels and the axis mark. Without a mark, npos + 1 wraps to 0 and the
        // scan starts at the first byte.
        size_t at = line.find_first_of("|+") + 1;
        for (int column = 0; at < line.size(); ++column) {
            char32_t cp = codePointAt(line, at);
            // A character without dots, such as a space or the Tg marker, still takes up a column,
            // so the count goes on.
            if (cp < 0x2800 || cp > 0x28FF) continue;
            for (int bit = 0; bit < 8; ++bit) {
                if (!((cp - 0x2800) & (1u << bit))) continue;
                // A cell is two dots wide and four high: a right-hand dot in column 3 is dot
                // column 7, and the lowest dot of row 2 is dot row 11.
                size_t x = static_cast<size_t>(column * 2 + bitX[bit]);
                if (dots.rowsByColumn.size() <= x) dots.rowsByColumn.resize(x + 1);
                dots.rowsByColumn[x].push_back(row * 4 + bitY[bit]);
            }
        }
    }
    return dots;
}

int axisLineIndex(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        // Spaces, a plus and then nothing but -, + and = to the end: grid lines and tick labels do
        // not match.
        if (std::regex_match(withoutSgr(lines[i]), std::regex(" *\\+[-+=]+")))
            return static_cast<int>(i);
    }
    return -1;
}

// The list must not be empty, or this is zero divided by zero; the caller skips empty columns.
double meanRow(const std::vector<int>& rows) {
    double sum = 0.0;
    for (int row : rows) sum += row;
    return sum / static_cast<double>(rows.size());
}

TEST(TextPlotTest, RisingAndFallingCurvesGoUpAndDownWhereTheyDo) {
    struct Shape {
        const char* name;
        std::vector<double> corners;  // y at x = 0, 50, 100
    };
    const Shape shapes[] = {{"rising", {0, 50, 100}},
                            {"falling", {100, 50, 0}},
                            {"peak", {0, 100, 0}},
                            {"valley", {100, 0, 100}}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        PlotDescription plot;
        PlotSeries series;
        for (int i = 0; i <= 1000; ++i) {
            double x = i / 10.0;
            // For the peak at x = 75, half is 1 and t is 25 / 50 = 0.5, so y is 100 - 100 * 0.5 =
            // 50. x = 100 gives t = 1 with half still 1, so the corner index stays within 2.
            int half = x < 50.0 ? 0 : 1;
            double t = (x - 50.0 * half) / 50.0;
            series.x.push_back(x);
            series.y.push_back(shape.corners[half] +
                               (shape.corners[half + 1] - shape.corners[half]) * t);
        }
        plot.series.push_back(series);
        std::vector<std::string> lines = textPlotLines(plot, {80, 24, false});
        int axis = axisLineIndex(lines);
        ASSERT_GT(axis, 10);
        Dots dots = dotsOf(lines, 0, axis);
        std::vector<double> middles;
        for (const auto& rows : dots.rowsByColumn) {
            if (!rows.empty()) middles.push_back(meanRow(rows));
        }
        // 80 cells hold at most 160 dot columns, so more than 130 means the curve spans most of
        // the width. It also keeps the indexing below in range.
        ASSERT_GT(middles.size(), 130u);
        size_t half = middles.size() / 2;
        for (size_t i = 1; i < middles.size(); ++i) {
            // Columns at the turn mix both slopes: with half at 70, steps 68 to 72 are left out.
            if (i + 2 >= half && i <= half + 2) continue;  // the turn
            double rise = i < half ? shape.corners[1] - shape.corners[0]
                                   : shape.corners[2] - shape.corners[1];
            // Device rows grow downwards: a rising curve has falling rows.
            if (rise > 0) {
                EXPECT_LE(middles[i], middles[i - 1]) << i;
            } else {
                EXPECT_GE(middles[i], middles[i - 1]) << i;
            }
        }
        // y from -5 to 105 across the dot rows, downwards.
        auto rowOf = [&](double y) { return axis * 4 * (105.0 - y) / 110.0; };
        // With 20 grid lines there are 80 dot rows: y = 105 is row 0 and y = 50 is 80 * 55 / 110 =
        // 40. The tolerance is three dots, less than one cell.
        EXPECT_NEAR(middles.front(), rowOf(shape.corners[0]), 3.0);
        EXPECT_NEAR(middles[half], rowOf(shape.corners[1]), 3.0);
        EXPECT_NEAR(middles.back(), rowOf(shape.corners[2]), 3.0);
    }
}

// Carries everything a short plot may have to drop: title, y title, two statements and a legend.
// The title mixes wide and narrow characters and is too long for the small sizes, so it has to be
// cut.
PlotDescription fullPlot() {
    PlotDescription plot;
    plot.title = "エポキシ樹脂の熱膨張 試料 A と 試料 A の繰り返し測定 (長い題名)";
    plot.xTitle = "T / K";
    plot.yTitle = "ΔL / µm";
    plot.series.push_back(test::straightSeries(300.0, 0.0, 500.0, 40.0, 32767, 0));
    plot.series.push_back(test::straightSeries(300.0, 5.0, 500.0, 30.0, 100, 1));
    plot.series[0].label = "試料 A";
    plot.series[1].label = "repeat";
    plot.cteRanges.push_back(
        CteOverlay{320.0, 360.0, {0.2, -60.0, 320.0, 360.0}, "α = 12.3 ppm/K"});
    plot.glassTransitions.push_back(TgOverlay{
        {0.2, -60.0, 330.0, 420.0}, {0.2, -60.0, 380.0, 460.0}, 400.0, 20.0, "Tg = 400.0 K"});
    return plot;
}

TEST(TextPlotTest, FitsEverySizeExactlyWithAndWithoutColour) {
    // The list goes down to zero either way: {0, 5} must still give five lines, all of width 0,
    // and {5, 0} none.
    const int sizes[][2] = {{80, 24}, {200, 60}, {132, 43}, {40, 10}, {20, 5}, {12, 3},
                            {7, 30},  {3, 2},    {1, 1},    {2, 1},   {0, 5},  {5, 0}};
    PlotDescription plots[] = {fullPlot(), PlotDescription{}};
    for (const PlotDescription& plot : plots) {
        for (const auto& size : sizes) {
            for (bool colour : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << size[0] << "x" << size[1] << " colour " << colour);
                std::vector<std::string> lines = textPlotLines(plot, {size[0], size[1], colour});
                ASSERT_EQ(static_cast<int>(lines.size()), std::max(size[1], 0));
                for (const std::string& line : lines) {
                    EXPECT_LE(displayWidth(withoutSgr(line)), size[0]) << line;
                    EXPECT_EQ(line.find('\n'), std::string::npos);
                }
                // The last line ends in a newline too, so there are as many newlines as rows.
                std::string text = renderTextPlot(plot, {size[0], size[1], colour});
                EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::max(size[1], 0));
            }
        }
    }
}

// A window of 65535 x 65535 cells would take gigabytes: the plot stays at
// kLargestTextPlotSide each way.
TEST(TextPlotTest, AHugeWindowGetsAPlotOfTheLargestSize) {
    // The sides are capped separately: the window of 65535 by 24 keeps its 24 rows.
    const int sizes[][2] = {{4000, 3000}, {65535, 24}, {80, 1001}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        const std::vector<std::string> lines = textPlotLines(fullPlot(), {size[0], size[1], false});
        EXPECT_EQ(static_cast<int>(lines.size()), std::min(size[1], kLargestTextPlotSide));
        int widest = 0;
        for (const std::string& line : lines) widest = std::max(widest, displayWidth(line));
        // Equality asks that some line reaches the full width, not just that none passes it.
        EXPECT_EQ(widest, std::min(size[0], kLargestTextPlotSide));
    }
}

TEST(TextPlotTest, StatesTgAndCteUnderThePlotAndMarksThemInIt) {
    std::vector<std::string> lines = textPlotLines(fullPlot(), {80, 24, false});
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_NE(lines[0].find("エポキシ"), std::string::npos);
    EXPECT_EQ(lines[1], "ΔL / µm");
    EXPECT_EQ(lines[21], "* Tg = 400.0 K");
    EXPECT_EQ(lines[22], "= α = 12.3 ppm/K");
    EXPECT_NE(lines[23].find("試料 A"), std::string::npos) << "the legend";
    EXPECT_NE(lines[23].find("repeat"), std::string::npos);

    int axis = axisLineIndex(lines);
    ASSERT_GT(axis, 0);
    // The '=' run under the CTE range: 320 to 360 of 296 to 504 across the grid.
    const std::string& axisLine = lines[axis];
    // The axis line is plain ASCII, so byte offsets are cell columns here, which does not hold for
    // lines with braille or Japanese text.
    size_t gridStart = axisLine.find('+') + 1;
    size_t gridColumns = axisLine.size() - gridStart;
    size_t firstRange = axisLine.find('=');
    size_t lastRange = axisLine.rfind('=');
    ASSERT_NE(firstRange, std::string::npos);
    // The x axis is the data's 300 to 500 with 2 % of 200 on each side. In a grid of 70 columns,
    // 320 would fall at 24 / 208 * 70, about column 8.
    EXPECT_NEAR(static_cast<double>(firstRange - gridStart), (320.0 - 296.0) / 208.0 * gridColumns,
                1.5);
    EXPECT_NEAR(static_cast<double>(lastRange - gridStart), (360.0 - 296.0) / 208.0 * gridColumns,
                1.5);

    // One Tg marker, in the middle of the grid where the line passes 400 K.
    int markerRow = -1;
    // The search ends at the axis line because the Tg statement under the plot starts with the
    // same mark.
    for (int row = 0; row < axis; ++row) {
        if (lines[row].find('*') != std::string::npos) {
            EXPECT_EQ(markerRow, -1) << "a second marker";
            markerRow = row;
        }
    }
    EXPECT_NEAR(markerRow, (2 + axis) / 2.0, 1.5);
    EXPECT_NE(lines[axis + 1].find("400"), std::string::npos) << "the tick labels";
    // The title is five characters long, so starting at 75 it ends flush with the 80 columns.
    EXPECT_EQ(lines[axis + 2].find("T / K"), 75u) << "the x title at the right, on its own line";
}

TEST(TextPlotTest, ShortRowsKeepThePlotAndDropTheExtrasInOrder) {
    struct RowsCase {
        int rows;
        bool title;
        int statements;
        bool legend;
        bool yTitle;
    };
    // As rows run out, the y title goes first, then the legend, the CTE statement, the Tg
    // statement and last the title.
    const RowsCase cases[] = {{24, true, 2, true, true},  {11, true, 2, true, false},
                              {9, true, 2, false, false}, {7, true, 1, false, false},
                              {5, true, 0, false, false}, {4, false, 0, false, false}};
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<std::string> lines = textPlotLines(fullPlot(), {80, c.rows, false});
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        EXPECT_EQ(text.find("エポキシ") != std::string::npos, c.title);
        EXPECT_EQ(text.find("ΔL / µm") != std::string::npos, c.yTitle);
        EXPECT_EQ(text.find("* Tg") != std::string::npos, c.statements >= 1);
        EXPECT_EQ(text.find("= α") != std::string::npos, c.statements >= 2);
        EXPECT_EQ(text.find("repeat") != std::string::npos, c.legend);
        // The axis line may not climb above the middle: of 11 rows, at least 5 lie over it. A
        // missing axis line gives -1 and fails as well.
        EXPECT_GE(axisLineIndex(lines), c.rows / 2);
    }
}

TEST(TextPlotTest, ColourOnlyWhenAskedAndNoControlFromATitleReachesTheTerminal) {
    PlotDescription plot = fullPlot();
    // Mixes a window-title sequence ended by BEL, a clear-screen sequence and U+009B, which is a
    // sequence opener in a single character.
    plot.title =
        "evil\x1b]0;owned\x07\x1b[2J\xc2\x9b"
        "31m title";
    plot.series[1].label = "\x1b[5mblink";
    std::string plain = renderTextPlot(plot, {80, 24, false});
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    EXPECT_EQ(plain.find('\x07'), std::string::npos);
    EXPECT_EQ(plain.find("\xc2\x9b"), std::string::npos);

    std::string coloured = renderTextPlot(plot, {80, 24, true});
    // Removes reset, bold and 256-colour sequences, so an escape that remains would have come from
    // a label. That the rest equals the plain text shows that colour moves nothing.
    std::string rest = std::regex_replace(coloured, std::regex("\x1b\\[(0|1|38;5;[0-9]+)m"), "");
    EXPECT_EQ(rest.find('\x1b'), std::string::npos) << "only our colour sequences";
    EXPECT_EQ(rest, plain);
    EXPECT_NE(coloured.find("\x1b[38;5;25m"), std::string::npos) << "series 0";
    EXPECT_NE(coloured.find("\x1b[38;5;166m"), std::string::npos) << "series 1";
    EXPECT_NE(coloured.find("\x1b[1m*"), std::string::npos) << "the Tg marker";
}

}  // namespace
}  // namespace keldran::plot
