// Option values that several commands take.
#pragma once

#include <string>
#include <vector>

namespace keldran {

// -o DIR|-: the output directory, or "-" for standard output; throws UsageError.
struct OutputOption {
    std::string directory;  // empty: beside each data set
    bool toStandardOutput = false;
};
OutputOption outputOption(const std::string& value);

// The data sets a command names (its operands); throws UsageError for none.
std::vector<std::string> dataSetOperands(const std::vector<std::string>& operands);

// -j N: 1 to 64 workers, or 0 for one per core; throws UsageError.
int workersOption(const std::string& value);

}  // namespace keldran
