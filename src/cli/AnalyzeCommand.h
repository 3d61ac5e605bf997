// `keldran analyze`: the expansion coefficients and the glass transition of
// each data set, as text or JSON Lines.
#pragma once

#include "cli/Commands.h"

namespace keldran {

std::span<const KnownOption> analyzeOptions();
CommandRun parseAnalyze(const ScannedLine& line);

// The line `analyze --json` prints for the one data set `dataSet`, of the
// analysis options as the command line gives them (no data sets, no --json,
// -j or --help). Throws UsageError for the options; raises a Failure for the
// data set.
std::string analysisJsonLine(const std::string& dataSet, std::span<const std::string> options);

}  // namespace keldran
