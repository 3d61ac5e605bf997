// `keldran export`: each data set as CSV or XLSX for today's tools, with its
// header's parameters beside it as JSON.
#pragma once

#include <span>
#include <string>

namespace keldran {

// Reads the options after "export" and runs the command; throws UsageError.
int runExportCommand(std::span<const std::string> arguments);

}  // namespace keldran
