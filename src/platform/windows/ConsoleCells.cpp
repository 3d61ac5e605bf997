/*
 * Translates rows of the screen model into console cells, colours and glyphs together. cellsOfRow
 * walks a row once and takes two columns at a time where a lead cell is followed by its trail, so
 * the caller's array must hold kScreenColumns cells.
 */
#include "platform/windows/ConsoleCells.h"

#include "codepage/ScreenGlyphs.h"
#include "platform/windows/WideText.h"

namespace keldran::windows {

namespace {

// The glyph as one UTF-16 unit; every glyph of the screen is in the BMP.
wchar_t unitOf(std::string_view utf8) {
    const std::wstring wide = wideOf(utf8);
    return wide.size() == 1 ? wide[0] : L'\xFFFD';
}

}  // namespace

WORD attributesOf(int colour, bool withColour) {
    const WORD ink = withColour ? static_cast<WORD>(colour & 7) : WORD{7};
    const WORD bright = (colour & 16) ? FOREGROUND_INTENSITY : WORD{0};
    // The background bits are the foreground bits shifted left by four. Colour 26 (16 + 8 + 2) has
    // ink 2 and bright 8 and gives 0xA0, black on bright green.
    if (colour & 8) return static_cast<WORD>((ink << 4) | (bright << 4));
    return static_cast<WORD>(ink | bright);
}

void cellsOfRow(const ScreenModel& screen, int row, bool withColour, CHAR_INFO* cells) {
    for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell& cell = screen.cell(row, c);
        CHAR_INFO& out = cells[c - 1];
        out.Attributes = attributesOf(cell.colour, withColour);
        // The column test comes first so that a lead in the last column never reads past the row.
        const bool pair = cell.part == CellPart::lead && c < kScreenColumns &&
                          screen.cell(row, c + 1).part == CellPart::trail;
        if (pair) {
            const wchar_t unit = unitOf(pairGlyph(cell.byte, screen.cell(row, c + 1).byte));
            CHAR_INFO& second = cells[c];
            out.Char.UnicodeChar = unit;
            out.Attributes |= COMMON_LVB_LEADING_BYTE;
            second.Char.UnicodeChar = unit;
            second.Attributes =
                attributesOf(screen.cell(row, c + 1).colour, withColour) | COMMON_LVB_TRAILING_BYTE;
            ++c;
            continue;
        }
        out.Char.UnicodeChar = unitOf(byteGlyph(cell.part == CellPart::single ? cell.byte : 0x80));
    }
}

}  // namespace keldran::windows
