// The data sets of one command line named before any is worked on, and which
// of them would write the file an earlier one writes: a later one fails when
// an earlier one wrote it, rather than silently replace what it wrote.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/DataSetRunner.h"
#include "dataset/DataSetNames.h"

namespace keldran {

struct NamedDataSets {
    // None for an argument that names no data set (it fails again in its turn).
    std::vector<std::optional<DataSetFiles>> files;
    std::vector<std::vector<size_t>> earlierWriters;  // of the same output, per data set
};

NamedDataSets nameEveryDataSet(const std::vector<std::string>& arguments,
                               const std::string& outputDirectory, bool toStandardOutput,
                               const std::string& outputExtension);

// The files of data set `index`, named again only when they could not be before.
DataSetFiles filesOf(const NamedDataSets& named, size_t index, const std::string& argument,
                     const std::string& outputDirectory, bool toStandardOutput,
                     const std::string& outputExtension);

// Raises "already written" when an earlier writer of the same output succeeded
// (waiting for it to finish).
void refuseWhenWrittenBefore(const NamedDataSets& named, size_t index, const DataSetFiles& files,
                             RunProgress& run);

}  // namespace keldran
