#include "dataset/SampleScaling.h"

#include <cfloat>
#include <cmath>

namespace keldran {

namespace {

// A zero product keeps no sign and a result below the normal range is zero:
// neither may ever be written as "-0".
float plusZeroIfTiny(float x) {
    return std::fabs(x) < FLT_MIN ? 0.0f : x;
}

// floor(x * scale + 0.5) with each operation rounded to single.
float unitsHalfUp(float x, float scale) {
    float a = x * scale;
    a = a + 0.5f;
    return std::floor(a);
}

// floor(x * scale + 0.5) / scale with each operation rounded to single.
float roundHalfUp(float x, float scale) {
    return plusZeroIfTiny(unitsHalfUp(x, scale) / scale);
}

}  // namespace

ScaleInputs scaleInputsOf(const MeasurementHeader& header) {
    return ScaleInputs{header.SamplingTime, header.Resolution};
}

float sampleTime(int16_t n, int16_t samplingTime) {
    // The time is computed afresh from n, never accumulated.
    const float step = static_cast<float>(samplingTime) / 10.0f;
    const float elapsed = static_cast<float>(static_cast<int32_t>(n) - 1);
    return plusZeroIfTiny(step * elapsed);
}

// samplingTime = 5m gives the step m / 2, which a single holds exactly, and
// with m <= 512 every product m x (n - 1) / 2 (n - 1 <= 32766) stays below
// 2^24, so the product is exact too: 5m x (n - 1) tenths.
bool sampleTimeIsWholeTenths(int16_t samplingTime) {
    return samplingTime > 0 && samplingTime % 5 == 0 && samplingTime <= 5 * 512;
}

float sampleTemperature(int16_t count0) {
    return plusZeroIfTiny(static_cast<float>(count0) * kTemperaturePerCount);
}

float sampleLength(int16_t count1, float resolution) {
    return plusZeroIfTiny(static_cast<float>(count1) * resolution);
}

SamplePoint scaleSample(int16_t n, int16_t count0, int16_t count1, const ScaleInputs& inputs) {
    SamplePoint p;
    p.number = n;
    p.timeSec = sampleTime(n, inputs.samplingTime);
    p.temperatureK = sampleTemperature(count0);
    p.lengthUm = sampleLength(count1, inputs.resolution);
    return p;
}

float roundedTemperature(float temperatureK) {
    return roundHalfUp(temperatureK, 100.0f);
}
float roundedLength(float lengthUm) {
    return roundHalfUp(lengthUm, 1000.0f);
}

float roundedTemperatureUnits(float temperatureK) {
    return unitsHalfUp(temperatureK, 100.0f);
}
float roundedLengthUnits(float lengthUm) {
    return unitsHalfUp(lengthUm, 1000.0f);
}

}  // namespace keldran
