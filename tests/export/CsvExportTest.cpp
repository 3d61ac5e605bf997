#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <string>
#include <utility>
#include <vector>

#include "dataset/Conversion.h"
#include "export/CsvExport.h"
#include "export/ExportFixture.h"
#include "export/ShortestText.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::TempDir;

struct RowCase {
    SamplePoint point;
    int16_t initialLength;
    const char* row;
};

// The derived columns come from the texts beside them, as a reader would
// derive them: Celsius is the exact decimal difference of the kelvin text and
// 273.15, the strain the shortest text of float(length text) / initial length.
// The time is fixed notation all the way (100000, not 1e+05).
TEST(CsvExport, RowsAreShortestTextsWithStrainOnlyForAPositiveLength) {
    const RowCase cases[] = {
        {{1, 0, 0, 0}, 0, "1,0,0,-273.15,0,\n"},
        {{2, 0.5f, 298.16f, 0.1f}, 5000, "2,0.5,298.16,25.01,0.1,2e-05\n"},
        {{3, 99990.0f, 273.15f, -0.1f}, 5000, "3,99990,273.15,0,-0.1,-2e-05\n"},
        {{4, 100000.0f, 0.08f, 0}, 5000, "4,100000,0.08,-273.07,0,0\n"},
        {{5, 107367424.0f, 273.16f, 2.5f}, 3, "5,107367424,273.16,0.01,2.5,0.8333333333333334\n"},
        {{6, 1.5e-7f, -0.08f, 0}, 0, "6,0.00000015,-0.08,-273.23,0,\n"},
        {{32767, 3276.6f, 2621.36f, 65.534f}, 32767, "32767,3276.6,2621.36,2348.21,65.534,0.002\n"},
        {{-32768, -3276.8f, -2621.44f, -65.536f},
         -1,
         "-32768,-3276.8,-2621.44,-2894.59,-65.536,\n"},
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

// Every temperature a count gives, and singles far outside that range: the
// Celsius text is exact where it can be, and always reads back near K - 273.15.
TEST(CsvExport, CelsiusTextIsTheExactDifferenceOfTheKelvinText) {
    const std::pair<float, const char*> cases[] = {
        {1e-16f, "-273.1499999999999999"},
        {1e24f, "999999999999999999999726.85"},  // the text 1e+24, not the single's binary value
        {-1234.5677f, "-1507.7177"},
        // Beyond the exact range: the double difference's shortest text.
        {1.17549435e-38f, "-273.15"},
        {1e25f, "9.999999562023526e+24"},
    };
    for (const auto& [kelvin, text] : cases) {
        char out[kMaxCelsiusText];
        EXPECT_EQ(std::string(out, writeCelsiusOfKelvin(out, kelvin)), text) << kelvin;
    }
    for (int count = -32768; count <= 32767; ++count) {
        const float kelvin = sampleTemperature(static_cast<int16_t>(count));
        char k[kMaxFloatText], c[kMaxCelsiusText];
        const std::string kText(k, writeShortest(k, kelvin));
        const std::string cText(c, writeCelsiusOfKelvin(c, kelvin));
        // Hundredths of kelvin in both, or more digits where the single needs them.
        const double back = std::stod(cText) + 273.15;
        ASSERT_NEAR(back, std::stod(kText), 1e-9) << kText << " " << cText;
        ASSERT_EQ(cText.find('e'), std::string::npos) << cText;
    }
}

// The writer reuses the texts of a repeated temperature or length count:
// every row must still be the row made on its own, whatever repeats around it.
TEST(CsvExport, WriterRowsEqualRowsMadeAlone) {
    const int16_t counts[][2] = {{3727, 50}, {3727, 50}, {3727, 100}, {3728, 100},    {3728, 0},
                                 {0, 0},     {-1, 100},  {3727, 50},  {-32768, 32767}};
    // One writer for data sets in turn, as a batch keeps it: its texts of
    // the last data set must not leak into the next one's rows. More
    // sampling times and resolutions than it keeps tables for, so that
    // tables are cleared and made anew; each resolution met first with no
    // strain, whose length values the strain then takes. Each data set once
    // with some of its length counts made ahead (both ends of the counts'
    // order among them, and one no row has), once with none.
    CsvRowWriter writer;
    const int16_t ahead[] = {100, -32768, 32767, 0, 100};
    std::vector<ScaleInputs> runs = {
        {5, 0.002f}, {5, 0.002f}, {7, 0.1f}, {10, 0.002f}, {7, 0.002f}};
    for (int16_t samplingTime = 1; samplingTime <= 12; ++samplingTime)
        runs.push_back({samplingTime, 0.001f * static_cast<float>(samplingTime)});
    runs.push_back({7, 0.1f});
    runs.push_back({-3, -0.5f});
    for (const ScaleInputs& inputs : runs)
        for (int16_t length : {int16_t{0}, int16_t{5000}, int16_t{3}})
            for (bool makeAhead : {true, false}) {
                writer.restart(inputs, length);
                if (makeAhead) writer.makeAhead(ahead);
                int16_t n = 0;
                for (const auto& c : counts) {
                    const SamplePoint p = scaleSample(++n, c[0], c[1], inputs);
                    char alone[kMaxCsvRowBytes], inRun[kMaxCsvRowBytes];
                    ASSERT_EQ(std::string(inRun, writer.write(inRun, n, c[0], c[1])),
                              std::string(alone, writeCsvRow(alone, p, length)))
                        << p.number << " " << inputs.samplingTime << " " << length << " "
                        << makeAhead;
                }
            }
}

// The time from whole tenths against the text of the single it stands for:
// every sample of the usual sampling times, and every whole-tenths sampling
// time at samples spread over the range up to the last one.
TEST(CsvExport, TimeFromTenthsIsTheTextOfItsSingle) {
    const auto check = [](int16_t samplingTime, int n) {
        const float single = sampleTime(static_cast<int16_t>(n), samplingTime);
        char fast[kMaxFixedFloatText], exact[kMaxFixedFloatText];
        const std::string fastText(
            fast, writeTenthsFixed(fast, static_cast<uint32_t>(samplingTime) * (n - 1)));
        ASSERT_EQ(fastText, std::string(exact, writeShortestFixed(exact, single)))
            << samplingTime << " " << n;
    };
    for (int16_t samplingTime = 5; samplingTime <= 100; samplingTime += 5)
        for (int n = 1; n <= 32767; ++n) check(samplingTime, n);
    for (int16_t samplingTime = 5; samplingTime <= 5 * 512; samplingTime += 5) {
        ASSERT_TRUE(sampleTimeIsWholeTenths(samplingTime));
        for (int n = 1; n <= 32767; n += 97) check(samplingTime, n);
        check(samplingTime, 32767);
    }
}

// The longest texts of each type; the sanitizer build catches a row past its room.
TEST(CsvExport, LongestRowFitsItsRoom) {
    const float longest = -1.17549435e-38f;
    const float longestFixed = -1.23456789e-38f;
    std::vector<char> room(kMaxCsvRowBytes);
    char* end = writeCsvRow(room.data(), {-32768, longestFixed, longest, longest}, 3);
    const std::string row(room.data(), end);
    const std::string start = "-32768,-0." + std::string(37, '0') + "12345679,";
    EXPECT_EQ(row.substr(0, start.size()), start);
    EXPECT_LE(row.size(), kMaxCsvRowBytes);
    EXPECT_EQ(row.back(), '\n');
}

// The largest data set with a short ".1" file, and one whose strain column is
// empty throughout, and one whose times pass 100000 s: all read back as
// numbers, each equal to the single, the derived texts as a reader derives them.
TEST(CsvExport, PandasAndNumpyReadEveryValueBackAsTheSingle) {
    const test::DiskDataSet sets[] = {
        {2, 7, 5000, 32767, 100}, {1, -3, 0, 50, 0}, {1, 100, 3, 12000, 0}};
    for (const test::DiskDataSet& set : sets) {
        const auto csv = set.exportCsv();
        test::writeExpectedValues(set.dir / "expected.txt", set.expected,
                                  set.header.TMAinitialLength);
        const auto result = test::readBack("csv", csv, set.dir / "expected.txt",
                                           std::to_string(set.header.TMAinitialLength));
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
