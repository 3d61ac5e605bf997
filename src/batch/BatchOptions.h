// The command line of the batch mode: what to do, in which layout, where the
// output goes, and the data sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldran {

enum class BatchCommand { convert, info, help, version };

struct BatchOptions {
    BatchCommand command = BatchCommand::convert;
    int16_t layout = 1;
    std::string outputDirectory;    // empty: beside each data set
    bool toStandardOutput = false;  // "-o -"
    bool quiet = false;
    std::vector<std::string> dataSets;
};

// Parses argv with getopt_long. Returns true with `options` filled, or false
// with `error` set to a one-line reason for a usage error.
bool parseBatchOptions(int argc, char** argv, BatchOptions& options, std::string& error);

// The text of --help and of --version, each ending in a line end.
std::string usageText();
std::string versionText();

}  // namespace keldran
