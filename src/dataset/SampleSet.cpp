#include "dataset/SampleSet.h"

#include "dataset/ChannelFiles.h"
#include "dataset/Conversion.h"

namespace keldran {

std::vector<SamplePoint> readSamplePoints(const MeasurementHeader& header,
                                          const std::string& channel0Path,
                                          const std::string& channel1Path) {
    ConversionFiles files;
    std::vector<SamplePoint> points;
    try {
        openChannelFile(files.channel0, channel0Path);
        openChannelFile(files.channel1, channel1Path);
        const ScaleInputs inputs = scaleInputsOf(header);
        const int16_t last = header.MeasDataPoint;
        if (last > 0) points.reserve(static_cast<size_t>(last));
        for (int16_t n = 1; last >= 1; ++n) {
            points.push_back(readChannelSample(files, inputs, n));
            if (n == last) break;
        }
    } catch (...) {
        closeConversionFiles(files);
        throw;
    }
    closeConversionFiles(files);
    return points;
}

}  // namespace keldran
