// What the Python module asks of the program, in plain C++: a data set
// opened as the commands read it, its conversion as `convert` writes it, its
// analysis as `analyze --json` prints it, the data sets under a directory.
// Every call is safe on several threads at once and touches no interpreter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dataset/SampleLines.h"
#include "dataset/SampleSet.h"

namespace keldran::python {

// A failure told as the command line tells it (without "keldran: "), and
// whether it is the data set's header file (or the directory to scan) that
// is not there.
struct AccessFailure {
    std::string message;
    bool notFound = false;
};

struct OpenedDataSet {
    std::string headerPath;             // as found, in host bytes
    std::string metadataLine;           // the object `info --json` prints for it
    std::vector<std::string> warnings;  // what `export` warns of it
    SampleCounts counts;
    int16_t initialLengthUm = 0;  // the header's, for the CSV's strain
};

// The data set an argument of the commands names (the .DM file or the base
// path, any case). Throws AccessFailure.
OpenedDataSet openDataSet(const std::string& argument);

struct Converted {
    std::string text;        // the output's bytes, when it is not written into a directory
    std::string outputPath;  // the file written, when it is
    std::vector<std::string> warnings;
};

// `convert -l layout -o - argument`, or with a directory `convert -l layout
// -o outputDirectory argument` (an empty one: beside the data set), the
// output written as the command writes it. Throws AccessFailure.
Converted convertDataSet(const std::string& argument, Layout layout, bool toDirectory,
                         const std::string& outputDirectory);

// The line of `analyze --json [options] argument`. Throws AccessFailure, or
// UsageError for the options.
std::string analysisLine(const std::string& argument, std::span<const std::string> options);

// The header files of every data set under `directory` and its directories
// (links to directories are not followed), each directory's in byte order of
// names, its files before its directories. Throws AccessFailure when the
// directory cannot be read; a directory below it that cannot is left out.
std::vector<std::string> dataSetsUnder(const std::string& directory);

}  // namespace keldran::python
