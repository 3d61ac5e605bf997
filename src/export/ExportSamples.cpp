/*
 * Reads samples 1 to MeasDataPoint into memory, taking the scale inputs from the header once and
 * closing both channel files whether the reads finish or throw.
 */
#include "export/ExportSamples.h"

#include "convert/ChannelFiles.h"
#include "convert/ConversionCore.h"

namespace keldran {

std::vector<SamplePoint> readDataSetSamples(const MeasurementHeader& header,
                                            const std::string& channel0Path,
                                            const std::string& channel1Path) {
    ConversionFiles files;
    std::vector<SamplePoint> samples;
    try {
        openChannelFile(files.channel0, channel0Path);
        openChannelFile(files.channel1, channel1Path);
        const ScaleInputs inputs = scaleInputsOf(header);
        const int16_t last = header.MeasDataPoint;
        if (last >= 1) samples.reserve(static_cast<size_t>(last));
        // The break comes before ++n, so a last of 32767 ends the loop instead of wrapping n to a
        // negative index.
        for (int16_t n = 1; last >= 1; ++n) {
            samples.push_back(readChannelSample(files, inputs, n));
            if (n == last) break;
        }
    } catch (...) {
        closeConversionFiles(files);
        throw;
    }
    closeConversionFiles(files);
    return samples;
}

}  // namespace keldran
