#include "export/CsvExport.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "dataset/ChannelPair.h"
#include "dataset/OutputWriter.h"

namespace keldran {

namespace {

// The texts of a temperature and its Celsius value, comma between.
char* writeTemperaturePair(char* out, float kelvin) {
    out = writeShortest(out, kelvin);
    *out++ = ',';
    return writeCelsiusOfKelvin(out, kelvin);
}

// The texts of a length and its strain (none without an initial length).
char* writeLengthPair(char* out, const SamplePoint& p, int16_t initialLengthUm) {
    out = writeShortest(out, p.lengthUm);
    *out++ = ',';
    if (initialLengthUm > 0) out = writeShortest(out, strainOf(p, initialLengthUm));
    return out;
}

constexpr std::size_t kMaxPairText = kMaxFloatText + 1 + std::max(kMaxCelsiusText, kMaxDoubleText);

}  // namespace

double temperatureCelsius(const SamplePoint& p) {
    return celsiusOfKelvin(p.temperatureK);
}

double strainOf(const SamplePoint& p, int16_t initialLengthUm) {
    return strainOfLength(doubleOfShortestText(p.lengthUm), initialLengthUm);
}

double strainOfLength(double lengthOfText, int16_t initialLengthUm) {
    return lengthOfText / static_cast<double>(initialLengthUm);
}

char* writeTenthsFixed(char* out, uint32_t tenths) {
    out = std::to_chars(out, out + 10, tenths / 10).ptr;
    if (tenths % 10 == 0) return out;
    *out++ = '.';
    *out++ = static_cast<char>('0' + tenths % 10);
    return out;
}

namespace {

uint32_t tenthsPerSampleOf(int16_t samplingTime) {
    return sampleTimeIsWholeTenths(samplingTime) ? static_cast<uint32_t>(samplingTime) : 0;
}

}  // namespace

CsvRowWriter::CsvRowWriter(int16_t initialLengthUm, int16_t samplingTime)
    : initialLengthUm_(initialLengthUm), tenthsPerSample_(tenthsPerSampleOf(samplingTime)) {}

// The temperature's pairs depend on the count alone: they stay.
void CsvRowWriter::restart(int16_t initialLengthUm, int16_t samplingTime) {
    initialLengthUm_ = initialLengthUm;
    tenthsPerSample_ = tenthsPerSampleOf(samplingTime);
    lengthByCount_.clear();
}

void CsvRowWriter::CountTexts::clear() {
    for (uint16_t key : made_) where_[key] = 0;
    made_.clear();
    texts_.clear();
}

template <class MakePair>
char* CsvRowWriter::CountTexts::copy(char* out, int16_t count, MakePair makePair) {
    if (where_.empty()) where_.resize(65536);
    uint32_t& at = where_[static_cast<uint16_t>(count)];
    if (at == 0) {
        made_.push_back(static_cast<uint16_t>(count));
        char pair[kMaxPairText];
        char* end = makePair(pair);
        texts_.push_back(static_cast<char>(end - pair));
        at = static_cast<uint32_t>(texts_.size());
        texts_.append(pair, end);
    }
    const size_t size = static_cast<unsigned char>(texts_[at - 1]);
    std::memcpy(out, texts_.data() + at, size);
    return out + size;
}

char* CsvRowWriter::write(char* out, const SamplePoint& p, int16_t count0, int16_t count1) {
    out = std::to_chars(out, out + 6, p.number).ptr;
    *out++ = ',';
    out = tenthsPerSample_ != 0 && p.number > 0
              ? writeTenthsFixed(out, tenthsPerSample_ * static_cast<uint32_t>(p.number - 1))
              : writeShortestFixed(out, p.timeSec);
    *out++ = ',';
    out = temperatureByCount_.copy(
        out, count0, [&p](char* pair) { return writeTemperaturePair(pair, p.temperatureK); });
    *out++ = ',';
    out = lengthByCount_.copy(
        out, count1, [&](char* pair) { return writeLengthPair(pair, p, initialLengthUm_); });
    *out++ = '\n';
    return out;
}

// Field by field, with no table: one row is not worth one.
char* writeCsvRow(char* out, const SamplePoint& p, int16_t initialLengthUm) {
    out = std::to_chars(out, out + 6, p.number).ptr;
    *out++ = ',';
    out = writeShortestFixed(out, p.timeSec);
    *out++ = ',';
    out = writeTemperaturePair(out, p.temperatureK);
    *out++ = ',';
    out = writeLengthPair(out, p, initialLengthUm);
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

void toDialect(char* begin, char* end, CsvDialect dialect) {
    if (dialect == CsvDialect::comma) return;
    // Every field is a number or empty: the only punctuation is ours.
    for (char* at = begin; at < end; ++at) {
        if (*at == ',')
            *at = ';';
        else if (*at == '.')
            *at = ',';
    }
}

void exportCsvDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                      const std::string& channel1Path, int outputFd, const std::string& outputName,
                      CsvDialect dialect) {
    ChannelPair channels(channel0Path, channel1Path);
    OutputWriter output;
    attachOutput(output, outputFd, outputName);
    try {
        std::string headerLine(kCsvHeaderLine);
        toDialect(headerLine.data(), headerLine.data() + headerLine.size(), dialect);
        appendOutput(output, headerLine.data(), headerLine.size());
        const ScaleInputs inputs = scaleInputsOf(header);
        // Kept per thread, so that a batch makes its tables once.
        thread_local CsvRowWriter rows(0);
        rows.restart(header.TMAinitialLength, header.SamplingTime);
        channels.forEachSample(header.MeasDataPoint,
                               [&](int16_t n, int16_t count0, int16_t count1) {
                                   char* at = reserveOutput(output, kMaxCsvRowBytes);
                                   const SamplePoint p = scaleSample(n, count0, count1, inputs);
                                   char* end = rows.write(at, p, count0, count1);
                                   toDialect(at, end, dialect);
                                   commitOutput(output, end);
                               });
        flushOutput(output);
    } catch (...) {
        finishOutput(output);
        throw;
    }
    if (int err = finishOutput(output); err != 0) raiseWriteFailure(output, err);
}

}  // namespace keldran
