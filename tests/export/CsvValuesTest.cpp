// The columns in memory are the CSV's rows as a reader of the text gets
// them, whatever counts the channels hold: the extremes of both in one data
// set (the widest span of counts), noise, a single sample, none.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "export/CsvExport.h"
#include "export/CsvValues.h"

namespace keldran {
namespace {

// The fields after "sample" of the row, as doubles; an empty one is NaN.
std::vector<double> readRow(const SamplePoint& p, int16_t initialLengthUm) {
    // The row is not taken as NUL-terminated; writeCsvRow's return value decides where the text
    // ends.
    char row[kMaxCsvRowBytes];
    const std::string text(row, writeCsvRow(row, p, initialLengthUm));
    std::vector<double> values;
    // The sample number ends at the first comma, so reading starts just past it.
    size_t at = text.find(',') + 1;
    // The column limit ends the loop before a closing newline can be taken for one more empty
    // field. Allowing at == text.size() still admits an empty last field when no newline follows
    // it.
    while (at <= text.size() && values.size() < kCsvRealColumns) {
        size_t end = text.find_first_of(",\n", at);
        if (end == std::string::npos) end = text.size();
        // from_chars leaves the value alone when it can parse no number, so such a field stays NaN
        // as an empty one does.
        double value = std::numeric_limits<double>::quiet_NaN();
        if (end > at) std::from_chars(text.data() + at, text.data() + end, value);
        values.push_back(value);
        at = end + 1;
    }
    return values;
}

bool sameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CsvValues, ColumnsAreTheCsvRowsAsRead) {
    std::mt19937 random(31);
    std::vector<int16_t> noise0, noise1;
    // noise0 climbs by one count every four samples with a jitter of 0 to 6, from 3700 up to at
    // most 4455; noise1 stays within -200 to 199. The fixed seed repeats the same data on each
    // run.
    for (int i = 0; i < 3000; ++i) {
        noise0.push_back(static_cast<int16_t>(3700 + i / 4 + static_cast<int>(random() % 7)));
        noise1.push_back(static_cast<int16_t>(static_cast<int>(random() % 400) - 200));
    }
    const struct {
        std::vector<int16_t> temperature, length;
    } runs[] = {
        {{-32768, 32767, 0, 5, -1}, {32767, -32768, 7, 0, 0}},
        {noise0, noise1},
        {{4000}, {-3}},
        {{}, {}},
    };
    for (const auto& run : runs)
        for (const int16_t samplingTime : {10, 3, 25})
            for (const float resolution : {0.1f, 0.002f, 0.0f})
                for (const int16_t initialLengthUm : {5000, 0}) {
                    SampleCounts counts{run.temperature, run.length, {samplingTime, resolution}};
                    const size_t count = counts.temperature.size();
                    const CsvColumns columns = csvColumns(counts, initialLengthUm);
                    // Stops here on a wrong count, since the loop below indexes the columns up to
                    // it.
                    ASSERT_EQ(columns.count, count);
                    for (size_t i = 0; i < count; ++i) {
                        const SamplePoint p =
                            scaleSample(static_cast<int16_t>(i + 1), counts.temperature[i],
                                        counts.length[i], counts.inputs);
                        const std::vector<double> want = readRow(p, initialLengthUm);
                        for (int c = 0; c < kCsvRealColumns; ++c) {
                            // CsvColumn's values must follow the order of the row's fields after
                            // the sample number, as c indexes both.
                            const double got = columns.column(static_cast<CsvColumn>(c))[i];
                            ASSERT_TRUE(sameValue(got, want[static_cast<size_t>(c)]))
                                << "sample " << i + 1 << " column " << c << ": " << got << " for "
                                << want[static_cast<size_t>(c)] << ", time " << samplingTime
                                << ", resolution " << resolution;
                        }
                    }
                }
}

}  // namespace
}  // namespace keldran
