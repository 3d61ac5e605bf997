// A report line's code-page bytes as UTF-8 text for a reader: the screen's
// glyphs, control pictures in place of controls, pairs taken whole.
#include <gtest/gtest.h>

#include <string>

#include "codepage/ReportText.h"

namespace keldran {
namespace {

TEST(ReportText, LineBytesMapAsTheScreenShowsThem) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case kCases[] = {
        {std::string("\x00\x1F\x20\x7E\x7F", 5), "␀␟ ~␡"},
        {"\x5C\xA1\xDF\xA0\xFD\xFF", "¥｡ﾟ\uFFFD\uFFFD\uFFFD"},
        {"\x82\xA0\x81\x5C", "あ―"},   // 0x5C as a trail byte is no yen sign
        {"\x82\x0A", "〓"},            // a lead byte takes even a control byte
        {"\x81\x81\x81", "＝\uFFFD"},  // the last lead byte has nothing to pair with
        {"\x85\x40", "〓"},            // a pair without a character
    };
    for (const Case& c : kCases) EXPECT_EQ(reportLineText(c.bytes), c.text) << c.text;
}

}  // namespace
}  // namespace keldran
