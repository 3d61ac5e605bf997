/*
 * Pins down how plot labels are cleaned and how they are measured and cut in terminal cells.
 * Cleaning turns tabs and line breaks into spaces, drops other controls and bidirectional marks,
 * and replaces malformed UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "plot/PlotText.h"

namespace keldran::plot {
namespace {

struct CleanCase {
    std::string raw;
    std::string clean;
};

TEST(PlotTextTest, CleaningKeepsTextAndRemovesEveryControl) {
    // Every byte of a malformed sequence gets its own U+FFFD: three for the surrogate, two for the
    // cut character. Some literals are split because a hex escape would swallow the digits after
    // it.
    const CleanCase cases[] = {
        {"ΔL / µm", "ΔL / µm"},
        {"エポキシ 試料", "エポキシ 試料"},
        {"\x1b[2Jtitle\x07", "[2Jtitle"},
        {"a\tb\nc\rd", "a b c d"},
        {"del\x7f", "del"},
        {"csi\xc2\x9b"
         "31m",
         "csi31m"},  // C1 control U+009B
        {"bidi\xe2\x80\xae"
         "x\xe2\x81\xa6y",
         "bidixy"},  // U+202E, U+2066
        {"bad\xff", "bad\uFFFD"},
        {"overlong\xc0\xaf", "overlong\uFFFD\uFFFD"},
        {"surrogate\xed\xa0\x80", "surrogate\uFFFD\uFFFD\uFFFD"},
        {"cut\xe8\xa9", "cut\uFFFD\uFFFD"},
        {"beyond\xf4\x90\x80\x80", "beyond\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"four\xf0\x9f\x98\x80", "four\xf0\x9f\x98\x80"},
    };
    for (const CleanCase& c : cases) EXPECT_EQ(cleanText(c.raw), c.clean) << c.raw;
}

TEST(PlotTextTest, WidthCountsWideCharactersTwiceAndFittingNeverSplitsOne) {
    EXPECT_EQ(displayWidth("T / K"), 5);
    EXPECT_EQ(displayWidth("ΔL / µm"), 7);
    EXPECT_EQ(displayWidth("試料A"), 5);
    EXPECT_EQ(displayWidth("\u2800\u28FF"), 2);
    EXPECT_EQ(fitToWidth("試料A", 5), "試料A");
    EXPECT_EQ(fitToWidth("試料A", 4), "試料");
    // The second character would need cells 3 and 4, so the third cell stays unused.
    EXPECT_EQ(fitToWidth("試料A", 3), "試");
    EXPECT_EQ(fitToWidth("試料A", 1), "");
    EXPECT_EQ(fitToWidth("abc", 0), "");
}

}  // namespace
}  // namespace keldran::plot
