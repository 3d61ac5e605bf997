// `keldran plot`: the curves of the data sets as a picture (SVG, PNG, PDF)
// or right in the terminal, with the analysis drawn over them.
#pragma once

#include <span>
#include <string>

namespace keldran {

// Reads the options after "plot" and runs the command; throws UsageError.
int runPlotCommand(std::span<const std::string> arguments);

}  // namespace keldran
