// From a command-line argument to the host paths of one data set's files.
#pragma once

#include <map>
#include <optional>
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
// without extension. The directories resolve in any case. An argument that
// names an existing file exactly is that header; else the header is the base
// name's ".DM" in its own spelling (extension in any case) before one in any
// case. The channel files follow the header's spelling of the base name
// first, then any case. The output takes that base name and goes into
// `outputDirectory`, or beside the header when that is empty, replacing an
// existing file of that name in any case unless a header in that directory
// has that file's spelling (it is the other data set's output). Raises a
// Failure for an argument without a base name.
DataSetFiles nameDataSet(const std::string& argument, const std::string& outputDirectory,
                         bool toStandardOutput, const std::string& outputExtension = ".TMA",
                         DirectoryNames* directories = nullptr);

// The dialogue's data set, named by the program name of its header (CP932,
// "\" or "/" between directories, ".DM" in any case or none) and found as
// nameDataSet finds one, the ".TMA" output beside the header; nullopt for a
// name with a drive this host has not.
std::optional<DataSetFiles> nameProgramDataSet(const std::string& headerFileName);

// The output of another kind beside `outputPath` (".json" beside "RUN1.csv"),
// an existing file of that name in any case as nameDataSet takes one.
std::string outputBeside(const std::string& outputPath, const std::string& outputExtension,
                         DirectoryNames* directories = nullptr);

}  // namespace keldran
