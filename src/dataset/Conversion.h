// The conversion of a data set: samples from the channel files, lines into
// the output buffer. The dialogue watches every sample (its check point and
// echo); the commands convert without a watcher.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/ChannelPair.h"
#include "dataset/ConversionWorkspace.h"
#include "dataset/MeasurementHeader.h"
#include "dataset/OutputWriter.h"
#include "dataset/SampleLines.h"
#include "dataset/SampleScaling.h"

namespace keldran {

// Told about every sample as it is converted.
class SampleWatcher {
  public:
    virtual ~SampleWatcher() = default;
    virtual void beforeSample() = 0;  // before sample n is read
    // Before the sample's line, given, is written.
    virtual void onSample(const ReadSample& sample, std::string_view line) = 0;
};

// Samples 1 to header.MeasDataPoint (as it stands when the loop starts) from
// the open channel files into the output, after the layout's header line.
// The lines come from the workspace's column texts; without a watcher both
// channels are read whole first, with one each sample is read in turn. The forms without a
// workspace use the calling thread's own.
void convertSamples(ChannelPair& channels, OutputWriter& output, const MeasurementHeader& header,
                    Layout layout, SampleWatcher* watcher, ConversionWorkspace& workspace);
void convertSamples(ChannelPair& channels, OutputWriter& output, const MeasurementHeader& header,
                    Layout layout, SampleWatcher* watcher = nullptr);

// Converts a whole data set into outputFd (owned by the caller, who closes
// it). The channel files are opened read-only and closed before it returns;
// their sizes are returned.
// Raises a Failure (number and English detail) when a file cannot be opened,
// read or written. Threads converting at once need a workspace each; the
// form without one uses the calling thread's own, so it is safe to call
// from several threads.
ChannelSizes convertDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                            const std::string& channel1Path, int outputFd,
                            const std::string& outputName, Layout layout,
                            ConversionWorkspace& workspace);
ChannelSizes convertDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                            const std::string& channel1Path, int outputFd,
                            const std::string& outputName, Layout layout);

}  // namespace keldran
