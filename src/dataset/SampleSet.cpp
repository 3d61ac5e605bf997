/*
 * Reads a data set's two channel files into memory, either as scaled points or as the raw counts
 * with their scaling inputs. Each reading opens its own ChannelPair, which lives only as long as
 * the call.
 */
#include "dataset/SampleSet.h"

namespace keldran {

SampleSet readSampleSet(const MeasurementHeader& header, const std::string& channel0Path,
                        const std::string& channel1Path, SampleExtent extent) {
    ChannelPair channels(channel0Path, channel1Path);
    SampleSet set;
    set.sizes = channels.sizes();
    const int16_t last = extent == SampleExtent::presentInBoth
                             ? channels.samplesInBoth(header.MeasDataPoint)
                             : header.MeasDataPoint;
    // A count of zero or less must not reach the cast: -1 as a size_t would ask for the largest
    // possible block.
    if (last > 0) set.points.reserve(static_cast<size_t>(last));
    const ScaleInputs inputs = scaleInputsOf(header);
    channels.forEachSample(last, [&](int16_t n, int16_t count0, int16_t count1) {
        set.points.push_back(scaleSample(n, count0, count1, inputs));
    });
    return set;
}

std::vector<SamplePoint> readSamplePoints(const MeasurementHeader& header,
                                          const std::string& channel0Path,
                                          const std::string& channel1Path) {
    return readSampleSet(header, channel0Path, channel1Path, SampleExtent::header).points;
}

SampleCounts readSampleCounts(const MeasurementHeader& header, const std::string& channel0Path,
                              const std::string& channel1Path) {
    ChannelPair channels(channel0Path, channel1Path);
    SampleCounts counts;
    counts.inputs = scaleInputsOf(header);
    // The inputs are filled before this return, so a header without samples still gives usable
    // scaling and two empty columns.
    if (header.MeasDataPoint < 1) return counts;
    const auto size = static_cast<size_t>(header.MeasDataPoint);
    counts.temperature.resize(size);
    counts.length.resize(size);
    // readCounts gets bare pointers, so both columns must have their full size by now.
    channels.readCounts(header.MeasDataPoint, counts.temperature.data(), counts.length.data());
    return counts;
}

}  // namespace keldran
