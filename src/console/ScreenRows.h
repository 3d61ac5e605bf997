// The screen's cells as UTF-8 text, through the code page's glyphs.
#pragma once

#include <string>

#include "console/ScreenModel.h"

namespace keldran {

// A whole row, 80 cells, as UTF-8 (a lone half of a pair shows as U+FFFD).
std::string rowGlyphs(const ScreenModel& screen, int row);

}  // namespace keldran
