#include "dataset/Conversion.h"

#include "dataset/ChannelFiles.h"
#include "dataset/OutputWriter.h"

namespace keldran {

SamplePoint readChannelSample(ConversionFiles& files, const ScaleInputs& inputs, int16_t n) {
    const int16_t count0 = readChannelCount(files.channel0, n);
    const int16_t count1 = readChannelCount(files.channel1, n);
    return scaleSample(n, count0, count1, inputs);
}

void beginLayout(OutputWriter& output, Layout layout) {
    const std::string_view header = writersOf(layout).headerLine;
    appendOutput(output, header.data(), header.size());
}

void appendSampleLine(OutputWriter& output, const SamplePoint& p, Layout layout) {
    char* at = reserveOutput(output, kMaxSampleLineBytes);
    commitOutput(output, writeSampleLine(at, p, layout));
}

void convertSamples(ConversionFiles& files, const MeasurementHeader& header, Layout layout,
                    SampleWatcher* watcher) {
    beginLayout(files.output, layout);
    const ScaleInputs inputs = scaleInputsOf(header);
    // The sample number is one 16-bit counter; it stops at MeasDataPoint as
    // read when the loop starts, so 32767 ends normally.
    const int16_t last = header.MeasDataPoint;
    for (int16_t n = 1; last >= 1; ++n) {
        if (watcher) watcher->beforeSample();
        const SamplePoint p = readChannelSample(files, inputs, n);
        if (watcher) watcher->onSample(p);
        appendSampleLine(files.output, p, layout);
        if (n == last) break;
    }
}

int closeConversionFiles(ConversionFiles& files) {
    int err = finishOutput(files.output);
    closeChannelFile(files.channel0);
    closeChannelFile(files.channel1);
    return err;
}

void convertDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                    const std::string& channel1Path, int outputFd, const std::string& outputName,
                    Layout layout) {
    ConversionFiles files;
    try {
        openChannelFile(files.channel0, channel0Path);
        openChannelFile(files.channel1, channel1Path);
        attachOutput(files.output, outputFd, outputName);
        convertSamples(files, header, layout);
        flushOutput(files.output);
    } catch (...) {
        closeConversionFiles(files);
        throw;
    }
    if (int err = closeConversionFiles(files); err != 0) raiseWriteFailure(files.output, err);
}

}  // namespace keldran
