// The screen pieces every dialogue screen is written with: the banner and
// the two key prompts.
#pragma once

#include <string>

#include "console/Console.h"

namespace keldran {

// The ten-row banner from the cursor on; ends in colour 7.
void showBanner(Console& console);
// " OK ?   (Y/N)    ", then "Y" or "N" (y and n count) and a line end.
std::string askYesNo(Console& console);
// "Push Any Key !!" in red at row 23, column 27, until a key; then erased.
void waitAnyKey(Console& console);

// The credit line of the banner's fourth row.
extern const char* const kCreditText;

}  // namespace keldran
