/*
 * Checks the UTF-8 text given for one code-page byte or for a lead and trail pair. Chosen bytes
 * are pinned by a table, then a sweep over the 256 byte values looks for output that could act as
 * a control. Pair results also feed the width test.
 */
#include <gtest/gtest.h>

#include "codepage/ScreenGlyphs.h"

namespace keldran {
namespace {

TEST(ScreenGlyphs, EverySingleByteHasAHarmlessGlyph) {
    struct Case {
        uint8_t byte;
        const char* glyph;
    } cases[] = {
        {'A', "A"},       {' ', " "},       {'~', "~"},       {0x5C, "\u00A5"},
        {0x00, "\u2400"}, {0x1B, "\u241B"}, {0x08, "\u2408"}, {0x7F, "\u2421"},
        {0xA1, "\uFF61"}, {0xB1, "\uFF71"}, {0xDF, "\uFF9F"}, {0x80, "\uFFFD"},
        {0xA0, "\uFFFD"}, {0xFD, "\uFFFD"}, {0xFF, "\uFFFD"}, {0x81, "\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(byteGlyph(c.byte), c.glyph) << int(c.byte);
    for (int b = 0; b < 256; ++b) {
        std::string_view g = byteGlyph(static_cast<uint8_t>(b));
        ASSERT_FALSE(g.empty()) << b;
        auto first = static_cast<uint8_t>(g[0]);
        EXPECT_TRUE(first >= 0x20 && first != 0x7F) << "raw control for byte " << b;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8, while the yen sign, C2 A5, passes.
        EXPECT_FALSE(first == 0xC2 && static_cast<uint8_t>(g[1]) < 0xA0) << "C1 control for " << b;
    }
}

TEST(ScreenGlyphs, PairsThroughTheCodePageOrTheGetaMark) {
    EXPECT_EQ(pairGlyph(0x8A, 0xBF), "\u6F22");
    EXPECT_EQ(pairGlyph(0x83, 0xCA), "\u03BC");
    EXPECT_EQ(pairGlyph(0x85, 0x40), "\u3013");  // no character there
    EXPECT_TRUE(isSurelyWide(pairGlyph(0x8A, 0xBF)));
    EXPECT_TRUE(isSurelyWide("\u3013"));
    EXPECT_FALSE(isSurelyWide(pairGlyph(0x83, 0xCA)));  // ambiguous width
    // Halfwidth katakana fills one column.
    EXPECT_FALSE(isSurelyWide("\uFF71"));
}

}  // namespace
}  // namespace keldran
