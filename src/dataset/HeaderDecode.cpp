#include <bit>
#include <cstddef>

#include "dataset/HeaderFile.h"

namespace keldran {

namespace {

using Record = uint8_t[kHeaderRecordSize];

// Fields are little-endian whatever the host's byte order: assembled by shifts.
int16_t intAt(const Record& record, size_t offset) {
    const uint16_t bits = static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
    return static_cast<int16_t>(bits);
}

// The four bytes are the single's bits, taken unchanged (NaNs included).
float realAt(const Record& record, size_t offset) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(record[offset + i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// Exactly the field's bytes: no terminator, no trimming.
std::string textAt(const Record& record, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(record + offset), width);
}

}  // namespace

void decodeHeader(const Record& record, MeasurementHeader& h) {
    h.HeaderInt0 = intAt(record, 0);
    h.HeaderInt1 = intAt(record, 2);
    h.HeaderInt2 = intAt(record, 4);
    h.TMAmode = intAt(record, 6);
    h.Ch0RecSCALE = intAt(record, 8);
    h.Ch1RecSCALE = intAt(record, 10);
    h.Ch2RecSCALE = intAt(record, 12);
    h.Ch3RecSCALE = intAt(record, 14);
    h.TMAinitialLength = intAt(record, 16);
    h.SamplingTime = intAt(record, 18);
    h.RecorderDerivativeTime = intAt(record, 20);
    h.HeatingCoolingRate = intAt(record, 22);
    h.HeatingCoolingRateUnit = intAt(record, 24);
    h.TargetTemperature = intAt(record, 26);
    h.HoldTime = intAt(record, 28);
    h.HoldTimeUnit = intAt(record, 30);
    h.MeasDataPoint = intAt(record, 32);
    h.MeasMode = textAt(record, 34, 6);
    h.SampleName = textAt(record, 40, 20);
    h.SampleSize = realAt(record, 60);
    h.SamplePan = textAt(record, 64, 16);
    h.Atmosphere = textAt(record, 80, 16);
    h.HcRateNum = realAt(record, 96);
    h.SamplingInterval = realAt(record, 100);
    h.MeasuredDate = textAt(record, 104, 8);
    h.MeasuredTime = textAt(record, 112, 8);
    h.Ch1ExpRange = realAt(record, 120);
    h.Ch2ExpRange = realAt(record, 124);
    h.OperaterName = textAt(record, 128, 16);
    h.MeasFileName = textAt(record, 144, 12);
    h.BlankFileName = textAt(record, 156, 12);
    h.StandardSampleName = textAt(record, 168, 12);
    h.comments = textAt(record, 180, 20);
    h.TMAstandardSampleCODE = realAt(record, 200);
    h.DataDiskName = textAt(record, 204, 12);
    h.UsedSystemVer = textAt(record, 216, 6);
    // Bytes 222 to 255 are not part of the record's fields.

    // Any other mode keeps the resolution of the last header that had one.
    if (h.TMAmode == 1) h.Resolution = 0.1f;
    if (h.TMAmode == 2) h.Resolution = 0.002f;
}

}  // namespace keldran
