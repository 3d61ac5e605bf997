// A line of code-page bytes as UTF-8 text for a reader rather than a screen:
// no colours, no wrapping at 80 columns, and no control byte ever acting.
#pragma once

#include <string>
#include <string_view>

namespace keldran {

// One line's code-page bytes as UTF-8, mapped as the screen shows them, except
// that bytes below 0x20 and 0x7F show as their control pictures. A lead byte
// pairs with whichever byte follows it; a lead byte that ends the line is U+FFFD.
std::string reportLineText(std::string_view bytes);

}  // namespace keldran
