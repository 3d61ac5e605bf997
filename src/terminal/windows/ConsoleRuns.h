// A row of the screen model as the text runs that draw it in the classic
// console: each run is placed with the cursor and written with its
// attributes through WriteConsoleW, so the console itself lays out wide
// characters (writing them cell by cell with WriteConsoleOutputW shows a
// double-byte character twice in some consoles). Pure.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "console/ScreenModel.h"

namespace keldran::windows {

// The console attributes of a colour number 0..31: bits 0-2 the colour
// (blue, green, red, as the console has them) on black; 8-15 reversed;
// 16 and up blinking, which the console has not: shown bright. Without
// colour (NO_COLOR) white, reversed and bright stay.
WORD attributesOf(int colour, bool withColour);

struct ConsoleRun {
    int column;  // 1..80, where the run starts
    WORD attributes;
    std::wstring text;
    // One glyph that terminals show two columns wide, which a console may
    // still count as one cell: its renderer looks where the cursor went.
    bool wide = false;
    bool operator==(const ConsoleRun&) const = default;
};

// Row `row` (1..25) as runs of one attribute whose characters are one
// column wide. A character of uncertain width is a run of its own, and so is
// each double-byte character: a wide one (`wide`), or one of uncertain
// width after a run that blanks its second cell. A lone half shows U+FFFD.
std::vector<ConsoleRun> runsOfRow(const ScreenModel& screen, int row, bool withColour);

}  // namespace keldran::windows
