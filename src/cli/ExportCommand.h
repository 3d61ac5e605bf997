// `keldran export`: each data set as CSV or XLSX for today's tools, with its
// header's parameters beside it as JSON.
#pragma once

#include "cli/Commands.h"

namespace keldran {

std::span<const KnownOption> exportOptions();
CommandRun parseExport(const ScannedLine& line);

}  // namespace keldran
