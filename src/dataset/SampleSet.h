// The samples of a data set in memory, for the commands that compute with
// them (analysis, pictures, exports): the very values the conversion writes.
#pragma once

#include <string>
#include <vector>

#include "dataset/MeasurementHeader.h"
#include "dataset/SampleScaling.h"

namespace keldran {

// Samples 1 to header.MeasDataPoint from the two channel files, opened
// read-only and closed before it returns; records past a file's end read as
// 0. Raises a Failure naming the file when one cannot be opened or read.
std::vector<SamplePoint> readSamplePoints(const MeasurementHeader& header,
                                          const std::string& channel0Path,
                                          const std::string& channel1Path);

}  // namespace keldran
