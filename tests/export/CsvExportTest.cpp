#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <vector>

#include "dataset/Conversion.h"
#include "export/CsvExport.h"
#include "export/ExportFixture.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::TempDir;

struct RowCase {
    SamplePoint point;
    int16_t initialLength;
    const char* row;
};

// Expected texts are Python's repr of the same arithmetic (shortest round trip).
TEST(CsvExport, RowsAreShortestTextsWithStrainOnlyForAPositiveLength) {
    const RowCase cases[] = {
        {{1, 0, 0, 0}, 0, "1,0,0,-273.15,0,\n"},
        {{2, 0.5f, 298.16f, 0.1f},
         5000,
         "2,0.5,298.16,25.010003662109398,0.1,2.0000000298023225e-05\n"},
        {{32767, 3276.6f, 2621.36f, 65.534f},
         32767,
         "32767,3276.6,2621.36,2348.210107421875,65.534,0.0019999998956886883\n"},
        {{-32768, -3276.8f, -2621.44f, -65.536f},
         -1,
         "-32768,-3276.8,-2621.44,-2894.58994140625,-65.536,\n"},
    };
    for (const RowCase& c : cases) {
        std::string out = "x";
        appendCsvRow(out, c.point, c.initialLength);
        EXPECT_EQ(out, std::string("x") + c.row) << c.point.number;
    }
    std::string header;
    appendCsvHeader(header);
    EXPECT_EQ(header, "sample,time_s,temperature_K,temperature_C,length_change_um,strain\n");
}

// The writer reuses the texts of a repeated temperature or length count:
// every row must still be the row made on its own, whatever repeats around it.
TEST(CsvExport, WriterRowsEqualRowsMadeAlone) {
    const int16_t counts[][2] = {{3727, 50}, {3727, 50}, {3727, 100}, {3728, 100},    {3728, 0},
                                 {0, 0},     {-1, 100},  {3727, 50},  {-32768, 32767}};
    const ScaleInputs inputs{5, 0.002f};
    for (int16_t length : {int16_t{5000}, int16_t{0}}) {
        CsvRowWriter writer(length);
        int16_t n = 0;
        for (const auto& c : counts) {
            const SamplePoint p = scaleSample(++n, c[0], c[1], inputs);
            char alone[kMaxCsvRowBytes], inRun[kMaxCsvRowBytes];
            EXPECT_EQ(std::string(inRun, writer.write(inRun, p, c[0], c[1])),
                      std::string(alone, writeCsvRow(alone, p, length)))
                << p.number << " " << length;
        }
    }
}

// The longest texts of each type; the sanitizer build catches a row past its room.
TEST(CsvExport, LongestRowFitsItsRoom) {
    const float longest = -1.17549435e-38f;
    std::vector<char> room(kMaxCsvRowBytes);
    char* end = writeCsvRow(room.data(), {-32768, longest, longest, longest}, 3);
    const std::string row(room.data(), end);
    EXPECT_EQ(row.substr(0, 22), "-32768,-1.1754944e-38,");
    EXPECT_LE(row.size(), kMaxCsvRowBytes);
    EXPECT_EQ(row.back(), '\n');
}

// The largest data set with a short ".1" file, and one whose strain column is
// empty throughout: both read back as numbers, each equal to the single.
TEST(CsvExport, PandasAndNumpyReadEveryValueBackAsTheSingle) {
    const test::DiskDataSet sets[] = {{2, 7, 5000, 32767, 100}, {1, -3, 0, 50, 0}};
    for (const test::DiskDataSet& set : sets) {
        const auto csv = set.exportCsv();
        test::writeExpectedValues(set.dir / "expected.txt", set.expected,
                                  set.header.TMAinitialLength);
        const auto result = test::readBack("csv", csv, set.dir / "expected.txt");
        if (!result) GTEST_SKIP() << "no python3 with pandas and numpy";
        const nlohmann::json columns = {"sample",        "time_s",           "temperature_K",
                                        "temperature_C", "length_change_um", "strain"};
        const nlohmann::json allNumeric = std::vector<bool>(6, true);
        EXPECT_EQ(result->summary["pandas_columns"], columns);
        EXPECT_EQ(result->summary["numpy_names"], columns);
        EXPECT_EQ(result->summary["pandas_numeric"], allNumeric);
        EXPECT_EQ(result->summary["numpy_numeric"], allNumeric);
        EXPECT_EQ(result->status, 0) << result->summary["mismatches"].dump(1);
    }
}

TEST(CsvExport, DataSetWithoutSamplesIsTheHeaderRowAlone) {
    test::DiskDataSet set(1, 10, 100, 0, 0);
    set.header.MeasDataPoint = -5;
    EXPECT_EQ(test::readFile(set.exportCsv()), std::string(kCsvHeaderLine));
}

// Missing channel files and a full disk fail as the conversion fails.
TEST(CsvExport, FailuresAreTheConversionsFailures) {
    test::DiskDataSet set(1, 10, 100, 20, 0);
    const std::string missing = (set.dir / "NONE.1").string();
    int devNull = ::open("/dev/null", O_WRONLY);
    EXPECT_EQ(test::failureOf(
                  [&] { exportCsvDataSet(set.header, set.channel(0), missing, devNull, "x"); }),
              test::failureOf([&] {
                  convertDataSet(set.header, set.channel(0), missing, devNull, "x", Layout::comma);
              }));
    ::close(devNull);
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const int exportFailure = test::failureOf(
        [&] { exportCsvDataSet(set.header, set.channel(0), set.channel(1), full, "x"); });
    EXPECT_NE(exportFailure, 0);
    EXPECT_EQ(exportFailure, test::failureOf([&] {
                  convertDataSet(set.header, set.channel(0), set.channel(1), full, "x",
                                 Layout::comma);
              }));
    ::close(full);
}

}  // namespace
}  // namespace keldran
