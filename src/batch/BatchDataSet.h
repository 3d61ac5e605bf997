// The steps of one data set in the batch mode: its header, the check of its
// channel files, and the conversion into its output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/DataSetNames.h"
#include "header/MeasurementHeader.h"

namespace keldran {

// A fresh header (Resolution from 0) decoded from record 1 of the ".DM" file,
// which is opened read-only and never created. Raises a Failure naming the
// file when it is missing or cannot be read.
MeasurementHeader readBatchHeader(const std::string& headerPath);

// One warning for each existing channel file that holds fewer records than
// the header's MeasDataPoint (the missing records convert as 0).
std::vector<std::string> shortChannelWarnings(const DataSetFiles& files,
                                              const MeasurementHeader& header);

// Converts in layout 1 or 2 into a temporary file beside the output, renamed
// onto it once the file is complete; on any failure the temporary file is
// removed and the output is left as it was. With no output path the text
// goes to standard output. Raises a Failure naming the file.
void convertToOutput(const DataSetFiles& files, const MeasurementHeader& header, int16_t layout);

}  // namespace keldran
