// `keldran view`: the archive and its curves in a browser, served from the
// loopback address until Ctrl+C.
#pragma once

#include "cli/Commands.h"

namespace keldran {

std::span<const KnownOption> viewOptions();
CommandRun parseView(const ScannedLine& line);

}  // namespace keldran
