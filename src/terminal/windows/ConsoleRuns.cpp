/*
 * Walks a row from left to right and joins each character to the last run while its column is
 * certain and its attributes match. That certainty lives in runEnd, the column where the last run
 * ends: add moves it on, and 0 matches no column, since columns start at 1, so the next character
 * opens a new run.
 */
#include "terminal/windows/ConsoleRuns.h"

#include "codepage/ScreenGlyphs.h"
#include "platform/windows/WideText.h"

namespace keldran::windows {

namespace {

// Appends to the last run when it ends at `column` with the same attributes.
void add(std::vector<ConsoleRun>& runs, int column, int& runEnd, WORD attributes,
         const std::wstring& text, int width, bool certain) {
    if (!runs.empty() && runEnd == column && runs.back().attributes == attributes) {
        runs.back().text += text;
    } else {
        runs.push_back({column, attributes, text});
    }
    // After a character of uncertain width the next one is placed anew.
    runEnd = certain ? column + width : 0;
}

}  // namespace

// Reversed puts the ink in the background bits: colour 12 (8 + 4) gives 0x40, black on red, while
// 20 (16 + 4) gives 0x0C, bright red on black.
WORD attributesOf(int colour, bool withColour) {
    const WORD ink = withColour ? static_cast<WORD>(colour & 7) : WORD{7};
    const WORD bright = (colour & 16) ? FOREGROUND_INTENSITY : WORD{0};
    if (colour & 8) return static_cast<WORD>((ink << 4) | (bright << 4));
    return static_cast<WORD>(ink | bright);
}

std::vector<ConsoleRun> runsOfRow(const ScreenModel& screen, int row, bool withColour) {
    std::vector<ConsoleRun> runs;
    int runEnd = 0;
    for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell& cell = screen.cell(row, c);
        const WORD attributes = attributesOf(cell.colour, withColour);
        const bool pair = cell.part == CellPart::lead && c < kScreenColumns &&
                          screen.cell(row, c + 1).part == CellPart::trail;
        if (pair) {
            const std::string glyph = pairGlyph(cell.byte, screen.cell(row, c + 1).byte);
            if (isSurelyWide(glyph)) {
                runs.push_back({c, attributes, wideOf(glyph), true});
                runEnd = 0;
            } else {
                const WORD second = attributesOf(screen.cell(row, c + 1).colour, withColour);
                // The blank goes first: written after the glyph, it would wipe the right half
                // wherever the console draws two cells.
                add(runs, c + 1, runEnd, second, L" ", 1, false);
                add(runs, c, runEnd, attributes, wideOf(glyph), 2, false);
            }
            ++c;
            continue;
        }
        // A lead in column 80 has no partner and lands here too.
        const uint8_t byte = cell.part == CellPart::single ? cell.byte : 0x80;
        add(runs, c, runEnd, attributes, wideOf(byteGlyph(byte)), 1, isSurelyNarrow(byte));
    }
    return runs;
}

}  // namespace keldran::windows
