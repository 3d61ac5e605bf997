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
    // The output of the beside extension next to each output ("" where none).
    std::vector<std::string> besidePaths;
};

// With `besideExtension`, each output's companion (".json" beside the CSV)
// is named too, in the same listing of the output directory.
NamedDataSets nameEveryDataSet(const std::vector<std::string>& arguments,
                               const std::string& outputDirectory, bool toStandardOutput,
                               const std::string& outputExtension,
                               const char* besideExtension = nullptr);

// The files of data set `index`, named again only when they could not be before.
DataSetFiles filesOf(const NamedDataSets& named, size_t index, const std::string& argument,
                     const std::string& outputDirectory, bool toStandardOutput,
                     const std::string& outputExtension);

// The companion output of data set `index` (its files as filesOf gave them).
std::string besidePathOf(const NamedDataSets& named, size_t index, const DataSetFiles& files,
                         const char* besideExtension);

// The data sets of a command that writes no file of theirs (info, analyze,
// plot), named together so that each directory is read once, not once a
// data set; and the files of one of them, as filesOf gives them.
NamedDataSets nameEveryInput(const std::vector<std::string>& arguments);
DataSetFiles inputFilesOf(const NamedDataSets& named, size_t index, const std::string& argument);

// Raises "already written" when an earlier writer of the same output succeeded
// (waiting for it to finish).
void refuseWhenWrittenBefore(const NamedDataSets& named, size_t index, const DataSetFiles& files,
                             RunProgress& run);

}  // namespace keldran
