// All samples of a data set in memory, for formats that cannot be streamed
// (the XLSX workbook needs its row count for the chart).
#pragma once

#include <string>
#include <vector>

#include "convert/SampleScaling.h"
#include "header/MeasurementHeader.h"

namespace keldran {

// Samples 1 to header.MeasDataPoint (none when it is below 1), read as the
// conversion reads them. Raises the same Failures as convertDataSet.
std::vector<SamplePoint> readDataSetSamples(const MeasurementHeader& header,
                                            const std::string& channel0Path,
                                            const std::string& channel1Path);

}  // namespace keldran
