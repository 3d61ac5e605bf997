// The samples of a data set in memory, for the commands that compute with
// them (analysis, pictures, exports): the very values the conversion writes.
#pragma once

#include <string>
#include <vector>

#include "dataset/ChannelPair.h"
#include "dataset/MeasurementHeader.h"
#include "dataset/SampleScaling.h"

namespace keldran {

// Which of the header's samples a reading gives.
enum class SampleExtent {
    header,         // 1 to MeasDataPoint; records past a file's end read as 0, as converted
    presentInBoth,  // only those that both channel files hold whole
};

struct SampleSet {
    std::vector<SamplePoint> points;
    ChannelSizes sizes;  // of the channel files, as opened
};

// The samples from the two channel files, opened read-only and closed before
// it returns. Raises a Failure naming the file when one cannot be opened or read.
SampleSet readSampleSet(const MeasurementHeader& header, const std::string& channel0Path,
                        const std::string& channel1Path, SampleExtent extent);

// Samples 1 to header.MeasDataPoint, records past a file's end reading as 0.
std::vector<SamplePoint> readSamplePoints(const MeasurementHeader& header,
                                          const std::string& channel0Path,
                                          const std::string& channel1Path);

// The counts that samples 1 to header.MeasDataPoint are scaled from, records
// past a file's end reading as 0, and what scales them: a column made by
// count meets each count's value once, however many samples share it.
struct SampleCounts {
    std::vector<int16_t> temperature;  // channel 0
    std::vector<int16_t> length;       // channel 1
    ScaleInputs inputs;
};

SampleCounts readSampleCounts(const MeasurementHeader& header, const std::string& channel0Path,
                              const std::string& channel1Path);

}  // namespace keldran
