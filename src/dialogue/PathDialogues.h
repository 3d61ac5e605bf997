// The directory and file-name entries. Both accept "!" for "\", which some
// keyboards cannot type.
#pragma once

#include <string>

#include "console/Console.h"

namespace keldran {

std::string enterDirectoryName(Console& console);
std::string enterFileName(Console& console);

}  // namespace keldran
