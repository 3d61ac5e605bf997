// `keldran analyze`: the expansion coefficients and the glass transition of
// each data set, as text or JSON Lines.
#pragma once

#include <span>
#include <string>

namespace keldran {

// Reads the options after "analyze" and runs the command; throws UsageError.
int runAnalyzeCommand(std::span<const std::string> arguments);

}  // namespace keldran
