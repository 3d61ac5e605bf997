// `keldran plot`: the curves of the data sets as a picture (SVG, PNG, PDF)
// or right in the terminal, with the analysis drawn over them.
#pragma once

#include "cli/Commands.h"

namespace keldran {

std::span<const KnownOption> plotOptions();
CommandRun parsePlot(const ScannedLine& line);

}  // namespace keldran
