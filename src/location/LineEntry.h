/*
 * Declares two entry calls taking a console and a prompt, for text and 16-bit integers.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/Console.h"

namespace keldran {

std::string readTextEntry(Console& console, std::string_view prompt);
int16_t readIntegerEntry(Console& console, std::string_view prompt);

}  // namespace keldran
