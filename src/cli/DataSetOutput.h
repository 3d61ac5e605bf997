// The steps of one data set on the command line after its header: the check
// of its channel files and the conversion into its output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dataset/Conversion.h"
#include "dataset/DataSetNames.h"
#include "dataset/MeasurementHeader.h"
#include "dataset/SampleLines.h"

namespace keldran {

// What a command makes of the records a short channel file lacks.
enum class MissingRecords {
    readAsZero,  // the conversion and the exports: every sample of the header
    leftOut,     // analyze and plot: only the samples of both files
};

// One warning for each existing channel file that holds fewer records than
// the header's MeasDataPoint. The form with sizes takes them from the
// reading, which opened the files.
std::vector<std::string> shortChannelWarnings(const DataSetFiles& files,
                                              const MeasurementHeader& header);
std::vector<std::string> shortChannelWarnings(const DataSetFiles& files,
                                              const MeasurementHeader& header,
                                              const ChannelSizes& sizes,
                                              MissingRecords missing = MissingRecords::readAsZero);

// A warning when the header's TMAmode is neither 1 nor 2: with no
// resolution, every length change is 0.
void warnOfUnknownMode(std::vector<std::string>& warnings, const DataSetFiles& files,
                       const MeasurementHeader& header);

// Writes the data set's output file through a descriptor (writeOutputFile):
// the file found when the data set was named is replaced through a temporary
// name, a new one has no name until it is whole.
void writeOutput(const DataSetFiles& files, const std::function<void(int fd)>& write);

// Converts in layout 1 or 2 into the output through writeOutput: on any
// failure nothing is left of the new file and the output stays as it was.
// With no output path the text goes to standard output. Raises a Failure
// naming the file. Returns the channel files' sizes.
ChannelSizes convertToOutput(const DataSetFiles& files, const MeasurementHeader& header,
                             Layout layout);

}  // namespace keldran
