#include "export/CsvExport.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include "dataset/ChannelFiles.h"
#include "dataset/Conversion.h"
#include "dataset/OutputWriter.h"

namespace keldran {

double temperatureCelsius(const SamplePoint& p) {
    return static_cast<double>(p.temperatureK) - 273.15;
}

double strainOf(const SamplePoint& p, int16_t initialLengthUm) {
    return static_cast<double>(p.lengthUm) / static_cast<double>(initialLengthUm);
}

char* CsvRowWriter::copyPair(char* out, TextPair& pair, float value, double derived) {
    const auto bits = std::bit_cast<uint32_t>(value);
    if (!pair.made || pair.bits != bits) {
        char* end = writeShortest(pair.text, value);
        *end++ = ',';
        end = writeShortest(end, derived);  // a NaN leaves the field empty
        pair.size = static_cast<uint8_t>(end - pair.text);
        pair.bits = bits;
        pair.made = true;
    }
    std::memcpy(out, pair.text, pair.size);
    return out + pair.size;
}

char* CsvRowWriter::write(char* out, const SamplePoint& p) {
    out = std::to_chars(out, out + 6, p.number).ptr;
    *out++ = ',';
    out = writeShortest(out, p.timeSec);
    *out++ = ',';
    out = copyPair(out, temperature_, p.temperatureK, temperatureCelsius(p));
    *out++ = ',';
    const double strain = initialLengthUm_ > 0 ? strainOf(p, initialLengthUm_)
                                               : std::numeric_limits<double>::quiet_NaN();
    out = copyPair(out, length_, p.lengthUm, strain);
    *out++ = '\n';
    return out;
}

char* writeCsvRow(char* out, const SamplePoint& p, int16_t initialLengthUm) {
    return CsvRowWriter(initialLengthUm).write(out, p);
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
        CsvRowWriter rows(header.TMAinitialLength);
        // A 16-bit counter that stops at last, so 32767 samples end normally.
        for (int16_t n = 1; last >= 1; ++n) {
            char* at = reserveOutput(files.output, kMaxCsvRowBytes);
            const SamplePoint p = readChannelSample(files, inputs, n);
            commitOutput(files.output, rows.write(at, p));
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
