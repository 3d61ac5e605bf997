// The screen model's cells as the classic console's CHAR_INFO cells. Pure.
#pragma once

#include <windows.h>

#include "console/ScreenModel.h"

namespace keldran::windows {

// The console attributes of a colour number 0..31: bits 0-2 the colour
// (blue, green, red, as the console has them) on black; 8-15 reversed;
// 16 and up blinking, which the console has not: shown bright. Without
// colour (NO_COLOR) white, reversed and bright stay.
WORD attributesOf(int colour, bool withColour);

// Row `row` (1..25) of the model: a double-byte character fills its two
// cells with one wide character marked leading and trailing, as the console
// keeps them; a lone half shows U+FFFD.
void cellsOfRow(const ScreenModel& screen, int row, bool withColour, CHAR_INFO* cells);

}  // namespace keldran::windows
