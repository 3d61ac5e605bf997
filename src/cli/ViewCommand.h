// `keldran view`: the archive and its curves in a browser, served from the
// loopback address until Ctrl+C.
#pragma once

#include <span>
#include <string>

namespace keldran {

// Reads the options after "view" and serves; throws UsageError.
int runViewCommand(std::span<const std::string> arguments);

}  // namespace keldran
