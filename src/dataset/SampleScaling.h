// Counts of one sample into physical values, every operation in single precision.
#pragma once

#include <cstdint>

#include "dataset/MeasurementHeader.h"

namespace keldran {

struct SamplePoint {
    int16_t number = 0;
    float timeSec = 0;
    float temperatureK = 0;
    float lengthUm = 0;
};

// Kelvin per channel-0 count.
inline constexpr float kTemperaturePerCount = 0.08f;

// 0 degrees Celsius in kelvin. Whole hundredths are exact on the grid of the
// written temperatures; the double and the single are the nearest to 273.15.
inline constexpr int64_t kZeroCelsiusHundredthsK = 27315;
inline constexpr double kZeroCelsiusK = kZeroCelsiusHundredthsK / 100.0;
inline constexpr float kZeroCelsiusSingleK = static_cast<float>(kZeroCelsiusK);
static_assert(kZeroCelsiusK == 273.15 && kZeroCelsiusSingleK == 273.15f);

// What the scaling takes from the header.
struct ScaleInputs {
    int16_t samplingTime = 0;  // tenths of a second between samples
    float resolution = 0;      // micrometres per channel-1 count
};

ScaleInputs scaleInputsOf(const MeasurementHeader& header);

// Sample n (1 or more) from its channel-0 and channel-1 counts.
SamplePoint scaleSample(int16_t n, int16_t count0, int16_t count1, const ScaleInputs& inputs);

// A sample as read: its values are made only where they are needed (a
// file's line comes from kept texts, an echo is often never seen).
struct ReadSample {
    int16_t number = 0;
    int16_t count0 = 0;
    int16_t count1 = 0;
    ScaleInputs inputs;
    SamplePoint point() const { return scaleSample(number, count0, count1, inputs); }
};

// The three values of scaleSample one by one: each depends on one count (or
// on n) and the inputs alone, which lets a column's texts be kept by count.
float sampleTime(int16_t n, int16_t samplingTime);
// Whether sampleTime(n, samplingTime) is exactly samplingTime x (n - 1)
// tenths of a second for every n: for a multiple of 0.5 s up to 256 s.
bool sampleTimeIsWholeTenths(int16_t samplingTime);
float sampleTemperature(int16_t count0);
float sampleLength(int16_t count1, float resolution);

// The rounded values of the tab file: temperature to 2 decimals, length to 3.
float roundedTemperature(float temperatureK);
float roundedLength(float lengthUm);
// The same values in whole hundredths and thousandths, before the division
// that makes them singles: roundedTemperature(t) is the single nearest to
// roundedTemperatureUnits(t) / 100 (zero as +0), and likewise the length.
float roundedTemperatureUnits(float temperatureK);
float roundedLengthUnits(float lengthUm);

}  // namespace keldran
