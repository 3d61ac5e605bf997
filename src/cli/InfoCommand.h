// `keldran info`: the parameter report of each data set as UTF-8 text.
#pragma once

#include <string>
#include <vector>

#include "cli/Commands.h"

namespace keldran {

// 0 when every report was written whole, 1 otherwise. With `json`, each data
// set's metadata object on a line of its own instead of the report.
int runInfo(const std::vector<std::string>& dataSets, bool json);

std::span<const KnownOption> infoOptions();
CommandRun parseInfo(const ScannedLine& line);

}  // namespace keldran
