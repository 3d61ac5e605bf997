#include "export/CsvValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "export/CsvExport.h"
#include "export/ShortestText.h"

namespace keldran {

namespace {

// The CSV leaves a field empty where the value is not finite.
double asRead(double value) {
    return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
}

// A temperature or a length and the column derived from it.
struct Pair {
    double value;
    double derived;
};

// Two columns that depend on a channel's count alone. A data set's counts
// span a few thousand values, each met many times, and a pair costs tens of
// nanoseconds: each count met is made once, in one pass over the span, and
// the columns are copied from those pairs, with no test per sample.
template <class Make>
void columnsByCount(std::span<const int16_t> counts, double* values, double* derived,
                    const Make& make) {
    if (counts.empty()) return;
    const auto [lowest, highest] = std::minmax_element(counts.begin(), counts.end());
    const int low = *lowest;
    const auto span = static_cast<size_t>(*highest - low) + 1;
    std::vector<uint8_t> met(span, 0);
    for (const int16_t count : counts) met[static_cast<size_t>(count - low)] = 1;
    std::vector<Pair> pairs(span);
    for (size_t at = 0; at < span; ++at)
        if (met[at] != 0) pairs[at] = make(static_cast<int16_t>(low + static_cast<int>(at)));
    for (size_t i = 0; i < counts.size(); ++i) {
        const Pair& pair = pairs[static_cast<size_t>(counts[i] - low)];
        values[i] = pair.value;
        derived[i] = pair.derived;
    }
}

void writeTimes(size_t count, int16_t samplingTime, double* time) {
    if (sampleTimeIsWholeTenths(samplingTime)) {
        // Whole multiples of half a second, which the single holds and its
        // shortest text writes exactly: so does this product.
        const double step = samplingTime / 10.0;
        for (size_t i = 0; i < count; ++i) time[i] = static_cast<double>(i) * step;
        return;
    }
    for (size_t i = 0; i < count; ++i)
        time[i] =
            asRead(doubleOfShortestText(sampleTime(static_cast<int16_t>(i + 1), samplingTime)));
}

}  // namespace

void writeCsvColumns(const SampleCounts& counts, int16_t initialLengthUm, double* block) {
    const size_t count = counts.temperature.size();
    double* const time = block;
    double* const kelvin = time + count;
    double* const celsius = kelvin + count;
    double* const length = celsius + count;
    double* const strain = length + count;
    writeTimes(count, counts.inputs.samplingTime, time);
    // The CSV's Celsius is celsiusOfKelvin of the kelvin single, its strain
    // strainOfLength of the length's value: both made with the value.
    columnsByCount(counts.temperature, kelvin, celsius, [](int16_t c) {
        const KelvinAndCelsius both = kelvinAndCelsius(sampleTemperature(c));
        return Pair{asRead(both.kelvin), asRead(both.celsius)};
    });
    const float resolution = counts.inputs.resolution;
    columnsByCount(counts.length, length, strain, [&](int16_t c) {
        const double value = doubleOfShortestText(sampleLength(c, resolution));
        return Pair{asRead(value), initialLengthUm > 0
                                       ? asRead(strainOfLength(value, initialLengthUm))
                                       : std::numeric_limits<double>::quiet_NaN()};
    });
}

CsvColumns csvColumns(const SampleCounts& counts, int16_t initialLengthUm) {
    CsvColumns columns;
    columns.count = counts.temperature.size();
    // Every value is written: no need to clear the block first.
    columns.reals.reset(new double[columns.count * kCsvRealColumns]);
    writeCsvColumns(counts, initialLengthUm, columns.reals.get());
    return columns;
}

}  // namespace keldran
