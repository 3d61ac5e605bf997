// Program names (CP932 texts, "\" or "/" between directories, an optional
// drive) as host paths, and the directory facts the listing needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldran {

// The host path for a program name: "\" and "/" both separate directories,
// CP932 becomes UTF-8, and each component resolves to an existing entry of
// the same name in any case (an exact match first); a component with no match
// is used as built. A name with a drive ("A:") names nothing on this host:
// the result is empty.
std::optional<std::string> hostPathFor(std::string_view programName);

}  // namespace keldran
