/*
 * Turns the raw counts of two channel files into lines of the output buffer, one sample at a time.
 * A sample's two counts are read, scaled together and formatted by layout. Closing goes through
 * one function after success and failure alike, which returns the output's error for its caller to
 * raise.
 */
#include "convert/ConversionCore.h"

#include "convert/ChannelFiles.h"
#include "convert/OutputWriter.h"
#include "convert/SampleLines.h"
#include "flow/Failure.h"

namespace keldran {

SamplePoint readChannelSample(ConversionFiles& files, const ScaleInputs& inputs, int16_t n) {
    const int16_t count0 = readChannelCount(files.channel0, n);
    const int16_t count1 = readChannelCount(files.channel1, n);
    return scaleSample(n, count0, count1, inputs);
}

void beginLayout(OutputWriter& output, int16_t layout) {
    if (layout == kCommaLayout)
        appendOutput(output, kCommaHeaderLine.data(), kCommaHeaderLine.size());
}

void appendSampleLine(OutputWriter& output, const SamplePoint& p, int16_t layout) {
    // Room for the longest line is reserved first, because the true length is known only from the
    // end writeSampleLine returns.
    char* at = reserveOutput(output, kMaxSampleLineBytes);
    commitOutput(output, writeSampleLine(at, p, layout));
}

int closeConversionFiles(ConversionFiles& files) {
    int err = finishOutput(files.output);
    closeChannelFile(files.channel0);
    closeChannelFile(files.channel1);
    return err;
}

void convertDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                    const std::string& channel1Path, int outputFd, const std::string& outputName,
                    int16_t layout) {
    ConversionFiles files;
    try {
        openChannelFile(files.channel0, channel0Path);
        openChannelFile(files.channel1, channel1Path);
        attachOutput(files.output, outputFd, outputName);
        const ScaleInputs inputs = scaleInputsOf(header);
        // A last below 1 gives no samples: layout 1 then holds its header line alone.
        const int16_t last = header.MeasDataPoint;
        beginLayout(files.output, layout);
        // A 16-bit counter that stops at last, so 32767 samples end normally.
        for (int16_t n = 1; last >= 1; ++n) {
            appendSampleLine(files.output, readChannelSample(files, inputs, n), layout);
            if (n == last) break;
        }
        flushOutput(files.output);
    } catch (...) {
        // The returned error is dropped so that the failure already under way is the one the
        // caller sees.
        closeConversionFiles(files);
        throw;
    }
    if (int err = closeConversionFiles(files); err != 0) raiseWriteFailure(files.output, err);
}

}  // namespace keldran
