#include "export/CsvExport.h"

#include <charconv>

#include "convert/ChannelFiles.h"
#include "convert/ConversionCore.h"
#include "convert/OutputWriter.h"

namespace keldran {

double temperatureCelsius(const SamplePoint& p) {
    return static_cast<double>(p.temperatureK) - 273.15;
}

double strainOf(const SamplePoint& p, int16_t initialLengthUm) {
    return static_cast<double>(p.lengthUm) / static_cast<double>(initialLengthUm);
}

char* writeCsvRow(char* out, const SamplePoint& p, int16_t initialLengthUm) {
    out = std::to_chars(out, out + 6, p.number).ptr;
    *out++ = ',';
    out = writeShortest(out, p.timeSec);
    *out++ = ',';
    out = writeShortest(out, p.temperatureK);
    *out++ = ',';
    out = writeShortest(out, temperatureCelsius(p));
    *out++ = ',';
    out = writeShortest(out, p.lengthUm);
    *out++ = ',';
    if (initialLengthUm > 0) out = writeShortest(out, strainOf(p, initialLengthUm));
    *out++ = '\n';
    return out;
}

void appendCsvHeader(std::string& out) {
    out.append(kCsvHeaderLine);
}

void appendCsvRow(std::string& out, const SamplePoint& p, int16_t initialLengthUm) {
    char row[kMaxCsvRowBytes];
    out.append(row, writeCsvRow(row, p, initialLengthUm));
}

void exportCsvDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                      const std::string& channel1Path, int outputFd,
                      const std::string& outputName) {
    ConversionFiles files;
    try {
        openChannelFile(files.channel0, channel0Path);
        openChannelFile(files.channel1, channel1Path);
        attachOutput(files.output, outputFd, outputName);
        const ScaleInputs inputs = scaleInputsOf(header);
        const int16_t last = header.MeasDataPoint;
        appendOutput(files.output, kCsvHeaderLine.data(), kCsvHeaderLine.size());
        // A 16-bit counter that stops at last, so 32767 samples end normally.
        for (int16_t n = 1; last >= 1; ++n) {
            char* at = reserveOutput(files.output, kMaxCsvRowBytes);
            const SamplePoint p = readChannelSample(files, inputs, n);
            commitOutput(files.output, writeCsvRow(at, p, header.TMAinitialLength));
            if (n == last) break;
        }
        flushOutput(files.output);
    } catch (...) {
        closeConversionFiles(files);
        throw;
    }
    if (int err = closeConversionFiles(files); err != 0) raiseWriteFailure(files.output, err);
}

}  // namespace keldran
