// The conversion without any screen: samples from the channel files, lines
// into the output buffer. The interactive writers add the echo on top; the
// batch mode calls convertDataSet.
#pragma once

#include <cstdint>
#include <string>

#include "convert/ConversionFiles.h"
#include "convert/SampleScaling.h"
#include "header/MeasurementHeader.h"

namespace keldran {

// Sample n from record n of both channel files.
SamplePoint readChannelSample(ConversionFiles& files, const ScaleInputs& inputs, int16_t n);

// Layout 1 starts with its header line; layout 2 has none.
void beginLayout(OutputWriter& output, int16_t layout);
void appendSampleLine(OutputWriter& output, const SamplePoint& p, int16_t layout);

// Closes all three files, the output written out first; always ends with
// every descriptor at -1. Returns 0 or the first error of the output file.
int closeConversionFiles(ConversionFiles& files);

// Converts a whole data set into outputFd (owned by the caller, who closes
// it) in layout 1 or 2, for samples 1 to header.MeasDataPoint. The channel
// files are opened read-only and closed before it returns. Raises a Failure
// (number and English detail) when a file cannot be opened, read or written.
void convertDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                    const std::string& channel1Path, int outputFd, const std::string& outputName,
                    int16_t layout);

}  // namespace keldran
