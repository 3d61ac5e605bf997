// The menu that chooses the layout of the output file.
#pragma once

#include "console/Console.h"
#include "dataset/SampleLines.h"

namespace keldran {

// Asks until the number of a layout is typed (1 or 2); returns that layout.
Layout chooseOutputKind(Console& console);

}  // namespace keldran
