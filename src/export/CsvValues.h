// The CSV export's columns as a reader of doubles gets them from its text:
// each single as the double of its shortest digits (0.1f gives 0.1), the
// derived columns as the CSV computes them. Made in memory, for callers that
// want the numbers without writing and parsing the text.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dataset/SampleSet.h"

namespace keldran {

// The columns after "sample", in the CSV's order.
enum class CsvColumn : int { timeS, temperatureK, temperatureC, lengthChangeUm, strain };
inline constexpr int kCsvRealColumns = 5;

// The column "sample" is 1 to count.
struct CsvColumns {
    size_t count = 0;
    // One block, column after column, as a frame keeps columns of one type.
    std::unique_ptr<double[]> reals;

    std::span<const double> block() const { return {reals.get(), count * kCsvRealColumns}; }
    std::span<const double> column(CsvColumn which) const {
        return block().subspan(static_cast<size_t>(which) * count, count);
    }
};

// The strain is NaN throughout when initialLengthUm is 0 or negative, as
// the CSV leaves it empty; so is any value that is not finite.
CsvColumns csvColumns(const SampleCounts& counts, int16_t initialLengthUm);
// The same block written at `block`, which has room for kCsvRealColumns x
// the samples' doubles.
void writeCsvColumns(const SampleCounts& counts, int16_t initialLengthUm, double* block);

}  // namespace keldran
