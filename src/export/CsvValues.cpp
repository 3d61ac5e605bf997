#include "export/CsvValues.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "export/CsvExport.h"
#include "export/ShortestText.h"

namespace keldran {

namespace {

// The CSV leaves a field empty where the value is not finite.
double asRead(double value) {
    return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
}

// A temperature or a length and the column derived from it, each the CSV's
// own function of the sample. A column meets the same few thousand singles
// (one per count) again and again, and each pair costs tens of nanoseconds
// or more: the last pair of each slot is kept. An empty slot holds the bits
// of a NaN, and is filled afresh for it.
class PairsBySingle {
  public:
    struct Pair {
        double value;
        double derived;
    };

    template <class Make>
    const Pair& of(float single, const Make& make) {
        uint32_t bits;
        std::memcpy(&bits, &single, sizeof bits);
        const uint32_t slot = (bits * 2654435761u) >> (32 - kSlotBits);
        if (keys_[slot] != bits || filled_[slot] == 0) {
            keys_[slot] = bits;
            filled_[slot] = 1;
            pairs_[slot] = make();
        }
        return pairs_[slot];
    }

  private:
    static constexpr int kSlotBits = 14;
    static constexpr size_t kSlots = size_t{1} << kSlotBits;
    std::vector<uint32_t> keys_ = std::vector<uint32_t>(kSlots);
    std::vector<uint8_t> filled_ = std::vector<uint8_t>(kSlots);
    std::vector<Pair> pairs_ = std::vector<Pair>(kSlots);
};

}  // namespace

void writeCsvColumns(std::span<const SamplePoint> samples, int16_t samplingTime,
                     int16_t initialLengthUm, double* block) {
    const size_t count = samples.size();
    double* const time = block;
    double* const kelvin = time + count;
    double* const celsius = kelvin + count;
    double* const length = celsius + count;
    double* const strain = length + count;
    const double noStrain = std::numeric_limits<double>::quiet_NaN();
    PairsBySingle temperatures;
    PairsBySingle lengths;
    // Whole tenths are halves of a second at most, which a double holds as
    // the single does and the shortest text writes exactly.
    const bool exactTimes = sampleTimeIsWholeTenths(samplingTime);
    for (size_t i = 0; i < count; ++i) {
        const SamplePoint& p = samples[i];
        time[i] =
            exactTimes ? static_cast<double>(p.timeSec) : asRead(doubleOfShortestText(p.timeSec));
        const PairsBySingle::Pair& t = temperatures.of(p.temperatureK, [&] {
            return PairsBySingle::Pair{asRead(doubleOfShortestText(p.temperatureK)),
                                       asRead(temperatureCelsius(p))};
        });
        kelvin[i] = t.value;
        celsius[i] = t.derived;
        const PairsBySingle::Pair& l = lengths.of(p.lengthUm, [&] {
            return PairsBySingle::Pair{
                asRead(doubleOfShortestText(p.lengthUm)),
                initialLengthUm > 0 ? asRead(strainOf(p, initialLengthUm)) : noStrain};
        });
        length[i] = l.value;
        strain[i] = l.derived;
    }
}

CsvColumns csvColumns(std::span<const SamplePoint> samples, int16_t samplingTime,
                      int16_t initialLengthUm) {
    CsvColumns columns;
    columns.count = samples.size();
    // Every value is written: no need to clear the block first.
    columns.reals.reset(new double[columns.count * kCsvRealColumns]);
    writeCsvColumns(samples, samplingTime, initialLengthUm, columns.reals.get());
    return columns;
}

}  // namespace keldran
