// The menu that chooses the layout of the output file.
#pragma once

#include <cstdint>

#include "console/Console.h"

namespace keldran {

// Asks until the number of a layout is typed; returns it (1 or 2).
int16_t chooseOutputKind(Console& console);

}  // namespace keldran
