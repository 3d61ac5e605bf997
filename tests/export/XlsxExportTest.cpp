#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "dataset/SampleSet.h"
#include "export/ExportFixture.h"
#include "export/ExportMetadata.h"
#include "export/WorkbookContent.h"
#include "export/XlsxExport.h"

namespace keldran {
namespace {

using nlohmann::json;

MetadataSources sourcesOf(const test::DiskDataSet& set) {
    return {"2.1", "RUN.DM", set.channel(0), set.channel(1), "RUN.xlsx", {"a warning"}};
}

// The metadata sheet's rows as name -> [value, unit].
json rowsByName(const json& metadata) {
    json rows = json::object();
    for (const json& row : metadata) rows[row[0].get<std::string>()] = {row[1], row[2]};
    return rows;
}

TEST(XlsxExport, OpenpyxlReadsBothSheetsTheNumbersAndTheChart) {
    test::DiskDataSet set(2, 7, 5000, 2000, 30);
    set.header.SampleName = std::string("\xBB\xDD\xCC\xDF\xD9\x01", 6) + std::string(14, '\0');
    const std::vector<SamplePoint> samples =
        readSamplePoints(set.header, set.channel(0), set.channel(1));
    ASSERT_EQ(samples.size(), set.expected.size());
    const auto path = set.dir / "RUN.xlsx";
    const json metadata = exportMetadata(set.header, sourcesOf(set));
    ASSERT_EQ(writeXlsxWorkbook(path.string(), workbookContent(samples, set.header, metadata)), "");

    test::writeExpectedValues(set.dir / "expected.txt", set.expected, set.header.TMAinitialLength);
    const auto result = test::readBack("xlsx", path, set.dir / "expected.txt");
    if (!result) GTEST_SKIP() << "no python3 with openpyxl";
    const json& s = result->summary;
    EXPECT_EQ(result->status, 0) << s["mismatches"].dump(1);
    EXPECT_EQ(s["sheets"], json::parse(R"(["Data", "Metadata"])"));
    const json header = json::parse(R"j(["sample", "time (s)", "temperature (K)",
        "temperature (°C)", "length change (µm)", "strain (ΔL/L0)"])j");
    EXPECT_EQ(s["data_header"], header);
    EXPECT_EQ(s["value_types"], json::parse(R"(["float", "int"])"));  // numbers only
    const json chart = json::parse(R"j([{"type": "ScatterChart",
        "x_title": "temperature (K)", "y_title": "length change (µm)",
        "x_ref": "Data!$C$2:$C$2001", "y_ref": "Data!$E$2:$E$2001"}])j");
    EXPECT_EQ(s["charts"], chart);

    const json rows = rowsByName(s["metadata"]);
    EXPECT_EQ(s["metadata"][0], json::parse(R"(["name", "value", "unit"])"));
    // A control byte is stored as the format's escape, which Excel shows as the
    // character and openpyxl leaves as it is.
    EXPECT_EQ(rows["SampleName"], json::parse(R"(["ｻﾝﾌﾟﾙ_x0001_", null])"));
    EXPECT_EQ(rows["TMAinitialLength"], json::parse(R"([5000, "um"])"));
    EXPECT_EQ(rows["SamplingTime"], json::parse(R"([7, "0.1 s"])"));
    EXPECT_EQ(rows["length_resolution_um_per_count"], json::parse(R"([0.002, "um/count"])"));
    EXPECT_EQ(rows["heating_rate"], json::parse(R"([0, "°C/min"])"));
    EXPECT_EQ(rows["sensitivity"], json::parse(R"(["MICRO", null])"));
    EXPECT_EQ(rows["measured_at"], json::parse(R"([null, "ISO 8601"])"));
    EXPECT_EQ(rows["warning"][0], "a warning");
    // Header row, five of files and samples, 36 fields, 10 quantities, one warning.
    EXPECT_EQ(s["metadata"].size(), 1u + 5 + 36 + 10 + 1);
}

TEST(XlsxExport, DataSetWithoutSamplesHasNoChartAndEmptyStrainHasNoCells) {
    test::DiskDataSet set(1, 10, 0, 3, 0);
    const auto path = set.dir / "RUN.xlsx";
    const json metadata = exportMetadata(set.header, sourcesOf(set));
    ASSERT_EQ(writeXlsxWorkbook(path.string(), workbookContent(set.expected, set.header, metadata)), "");
    test::writeExpectedValues(set.dir / "expected.txt", set.expected, 0);
    const auto result = test::readBack("xlsx", path, set.dir / "expected.txt");
    if (!result) GTEST_SKIP() << "no python3 with openpyxl";
    EXPECT_EQ(result->status, 0) << result->summary["mismatches"].dump(1);

    ASSERT_EQ(writeXlsxWorkbook(path.string(), workbookContent({}, set.header, metadata)), "");
    test::writeFile(set.dir / "expected.txt", "");
    const auto empty = test::readBack("xlsx", path, set.dir / "expected.txt");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 0) << empty->summary["mismatches"].dump(1);
    EXPECT_EQ(empty->summary["charts"], json::array());
}

// The library's own message (with the raw file name) must not reach stderr:
// the caller writes the one message.
TEST(XlsxExport, MissingDirectoryGivesAnErrorTextAndPrintsNothing) {
    test::DiskDataSet set(1, 10, 100, 3, 0);
    const auto path = set.dir / "gone" / "RUN\x1B[2J.xlsx";
    const json metadata = exportMetadata(set.header, sourcesOf(set));
    const int savedStderr = ::dup(2);
    const int capture = ::open((set.dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(capture, 2);
    const std::string error = writeXlsxWorkbook(path.string(), workbookContent(set.expected, set.header, metadata));
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    ::close(capture);
    EXPECT_EQ(test::readFile(set.dir / "stderr"), "");
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(error.find("RUN"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace keldran
