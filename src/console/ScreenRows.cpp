/*
 * Walks a screen row from left to right, joining a lead cell and the trail beside it into one
 * glyph.
 */
#include "console/ScreenRows.h"

#include "codepage/ScreenGlyphs.h"

namespace keldran {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string rowGlyphs(const ScreenModel& screen, int row) {
    std::string out;
    for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell& cell = screen.cell(row, c);
        // A lead in column 80 has no neighbour to test, so it falls through to the replacement
        // mark.
        if (cell.part == CellPart::lead && c < kScreenColumns &&
            screen.cell(row, c + 1).part == CellPart::trail) {
            out += pairGlyph(cell.byte, screen.cell(row, c + 1).byte);
            ++c;
        } else if (cell.part != CellPart::single) {
            out += kReplacement;
        } else {
            out += byteGlyph(cell.byte);
        }
    }
    return out;
}

}  // namespace keldran
