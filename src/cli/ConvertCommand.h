// `keldran convert`: each data set into its ".TMA" file.
#pragma once

#include <string>
#include <vector>

#include "cli/Commands.h"
#include "dataset/SampleLines.h"

namespace keldran {

struct ConvertOptions {
    Layout layout = Layout::comma;
    std::string outputDirectory;    // empty: beside each data set
    bool toStandardOutput = false;  // "-o -"
    bool quiet = false;
    int workers = 1;  // -j N; 0: one per core
    std::vector<std::string> dataSets;
};

// `convert`'s options; the line without a command takes those and --info
// and --version. Both are read by parseConvert.
std::span<const KnownOption> convertOptions();
std::span<const KnownOption> optionsWithoutCommand();
CommandRun parseConvert(const ScannedLine& line);

}  // namespace keldran
