// From a command-line argument to the host paths of one data set's files.
#pragma once

#include <map>
#include <string>

#include "platform/HostPaths.h"

namespace keldran {

struct DataSetFiles {
    std::string headerPath;  // the ".DM" file as found, or as named when missing
    std::string channel0Path;
    std::string channel1Path;
    std::string outputPath;    // the ".TMA" file; empty when the text goes to standard output
    bool outputFound = false;  // an entry of that name was there when the data set was named
};

// Directories of a command line resolved once each: its data sets are named
// together, before any output is written.
class DirectoryNames {
  public:
    const std::string& resolved(const std::string& directory);
    DirectoryEntries entries;  // each directory read once

  private:
    std::map<std::string, std::string> resolved_;
};

// The argument names the ".DM" file (extension in any case) or the base path
// without extension. The directories, the header and the channel files
// resolve in any case; the output takes the header's base name and goes into
// `outputDirectory`, or beside the header when that is empty, replacing a
// ".TMA" file of that name in any case. Raises a Failure for an argument
// without a base name.
DataSetFiles nameDataSet(const std::string& argument, const std::string& outputDirectory,
                         bool toStandardOutput, const std::string& outputExtension = ".TMA",
                         DirectoryNames* directories = nullptr);

// The output of another kind beside `outputPath` (".json" beside "RUN1.csv"),
// an existing file of that name in any case.
std::string outputBeside(const std::string& outputPath, const std::string& outputExtension);

}  // namespace keldran
