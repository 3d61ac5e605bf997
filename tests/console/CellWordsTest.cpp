// The tests of a line's bytes taken sixteen or eight at a time against the
// same tests byte by byte: one other byte of any value at any place of a
// line of any length.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/CellWords.h"

namespace keldran {
namespace {

bool asciiText(uint8_t b) {
    return b >= 0x20 && b <= 0x7F;
}
bool selfGlyph(uint8_t b) {
    return b >= 0x20 && b <= 0x7E && b != 0x5C;
}

TEST(CellWords, ALineIsTextAndItsOwnGlyphsExactlyWhereEveryByteIs) {
    for (std::size_t length = 0; length <= 100; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {  // at == length: none other
            for (int other = 0; other < 256; ++other) {
                std::vector<uint8_t> bytes(length + 1);
                for (std::size_t i = 0; i < length; ++i)
                    bytes[i] = i == at ? static_cast<uint8_t>(other)
                                       : static_cast<uint8_t>(0x20 + (i * 7) % 0x5F);
                bool text = true, self = true;
                for (std::size_t i = 0; i < length; ++i) {
                    text = text && asciiText(bytes[i]);
                    self = self && selfGlyph(bytes[i]);
                }
                bytes[length] = 0;  // a byte past the line that must not count
                const cellwords::LineBytes kind = cellwords::lineBytesOf(bytes.data(), length);
                ASSERT_EQ(kind.asciiText, text) << length << " " << at << " " << other;
                ASSERT_EQ(kind.selfGlyphs, self) << length << " " << at << " " << other;
                if (at == length) break;  // no other byte to vary
            }
        }
    }
}

}  // namespace
}  // namespace keldran
