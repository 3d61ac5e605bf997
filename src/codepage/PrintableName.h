// A name or a message as one line of a terminal may show it.
#pragma once

#include <string>
#include <string_view>

namespace keldran {

// What a "\" is: escaped as "\\" where "/" separates the components of paths,
// kept as it is where "\" separates them (Windows).
enum class Backslash { escaped, separator };

// Printable UTF-8 stays, and controls (C0, DEL, C1, raw or as UTF-8),
// bidirectional overrides and bytes of invalid UTF-8 are escaped as "\xHH"
// per byte, as GNU tools quote names, so no byte of a name can act on the
// terminal. platform/HostPaths.h gives the host's way of the backslash.
std::string printableName(std::string_view name, Backslash backslash);

}  // namespace keldran
