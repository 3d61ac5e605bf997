/*
 * Answers at once with empty text or 0, whatever the prompt.
 */
#include "location/LineEntry.h"

namespace keldran {

std::string readTextEntry(Console&, std::string_view) { return {}; }
int16_t readIntegerEntry(Console&, std::string_view) { return 0; }

}  // namespace keldran
