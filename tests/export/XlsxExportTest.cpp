#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "dataset/SampleSet.h"
#include "export/ExportFixture.h"
#include "export/ExportMetadata.h"
#include "export/WorkbookContent.h"
#include "export/XlsxExport.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/SysCalls.h"
#include "support/SysCallsGuard.h"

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

// Writes the workbook into a new file at `path` as the command does; the
// Failure's text, or "" when it was written.
std::string writeWorkbookAt(const std::filesystem::path& path, const WorkbookContent& content,
                            size_t partsInMemory = kWorkbookPartsInMemory) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return std::string("cannot open the test's file: ") + std::strerror(errno);
    std::string text;
    try {
        writeXlsxWorkbook(fd, path.string(), content, {}, partsInMemory);
    } catch (const Failure& f) {
        text = f.detail;
    }
    ::close(fd);
    return text;
}

// The sheets, the numbers, the chart and the metadata through openpyxl. Texts
// as the JSON has them: a zero byte and control bytes in the sample name, a
// literal "_x0041_" in the operator's name.
TEST(XlsxExport, OpenpyxlReadsBothSheetsTheNumbersAndTheChart) {
    test::DiskDataSet set(2, 7, 5000, 2000, 30);
    set.header.SampleName = std::string(
                                "\xBB\xDD\xCC\xDF\xD9\x01"
                                "AB\0CD\r",
                                12) +
                            std::string(8, '\0');
    set.header.OperaterName = "_x0041_ x_x" + std::string(9, ' ');
    const std::vector<SamplePoint> samples =
        readSamplePoints(set.header, set.channel(0), set.channel(1));
    ASSERT_EQ(samples.size(), set.expected.size());
    const auto path = set.dir / "RUN.xlsx";
    const json metadata = exportMetadata(set.header, sourcesOf(set));
    ASSERT_EQ(writeWorkbookAt(path, workbookContent(samples, set.header, metadata)), "");

    test::writeExpectedValues(set.dir / "expected.txt", set.expected, set.header.TMAinitialLength);
    const auto result = test::readBack("xlsx", path, set.dir / "expected.txt");
    if (!result) GTEST_SKIP() << "no python3 with openpyxl";
    const json& s = result->summary;
    EXPECT_EQ(result->status, 0) << s["mismatches"].dump(1);
    EXPECT_EQ(s["sheets"], json::parse(R"(["Data", "Metadata"])"));
    // The CSV's column names: code that reads either finds the same columns.
    const json header = json::parse(R"j(["sample", "time_s", "temperature_K",
        "temperature_C", "length_change_um", "strain"])j");
    EXPECT_EQ(s["data_header"], header);
    EXPECT_EQ(s["value_types"], json::parse(R"(["float", "int"])"));  // numbers only
    const json chart = json::parse(R"j([{"type": "ScatterChart",
        "x_title": "temperature (K)", "y_title": "length change (µm)",
        "x_ref": "Data!$C$2:$C$2001", "y_ref": "Data!$E$2:$E$2001"}])j");
    EXPECT_EQ(s["charts"], chart);

    const json rows = rowsByName(s["metadata"]);
    EXPECT_EQ(s["metadata"][0], json::parse(R"(["name", "value", "unit"])"));
    // openpyxl undoes the escape of a literal "_x" itself; the format's
    // _xHHHH_ of a control byte it leaves for its unescape().
    const json& fields = metadata["header"];
    EXPECT_EQ(rows["OperaterName"][0], fields["OperaterName"]);
    EXPECT_EQ(s["metadata_unescaped"]["SampleName"], fields["SampleName"]);
    EXPECT_EQ(fields["SampleName"], "ｻﾝﾌﾟﾙ\u0001AB" + std::string(1, '\0') + "CD\r");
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
    ASSERT_EQ(writeWorkbookAt(path, workbookContent(set.expected, set.header, metadata)), "");
    test::writeExpectedValues(set.dir / "expected.txt", set.expected, 0);
    const auto result = test::readBack("xlsx", path, set.dir / "expected.txt");
    if (!result) GTEST_SKIP() << "no python3 with openpyxl";
    EXPECT_EQ(result->status, 0) << result->summary["mismatches"].dump(1);

    ASSERT_EQ(writeWorkbookAt(path, workbookContent({}, set.header, metadata)), "");
    test::writeFile(set.dir / "expected.txt", "");
    const auto empty = test::readBack("xlsx", path, set.dir / "expected.txt");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 0) << empty->summary["mismatches"].dump(1);
    EXPECT_EQ(empty->summary["charts"], json::array());
}

// The library's parts go to nameless files beside the output; one that
// cannot be made fails the workbook with the host's reason.
int failScratchFiles(const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE || (flags & O_CREAT) != 0) {
        errno = ENOSPC;
        return -1;
    }
    return realSysCalls().open(path, flags, mode);
}

// The library's parts stay in memory up to a bound and go to files beyond
// it, even in the middle of the data sheet: the same workbook, byte for
// byte, whichever way. A part that must go to a file and cannot fails the
// workbook; one that stays in memory needs no file.
TEST(XlsxExport, PartsInMemoryOrInFilesMakeTheSameWorkbook) {
    test::DiskDataSet set(1, 10, 100, 3000, 0);
    const json metadata = exportMetadata(set.header, sourcesOf(set));
    const WorkbookContent content = workbookContent(set.expected, set.header, metadata);
    struct Case {
        const char* what;
        size_t partsInMemory;
        bool scratchFilesFail;
        std::string error;  // "" for the same bytes as parts in files
    };
    const std::string noRoom = ": " + hostErrorText(ENOSPC);
    const Case cases[] = {
        {"all in memory", kWorkbookPartsInMemory, false, ""},
        {"all in memory, no file to be had", kWorkbookPartsInMemory, true, ""},
        {"the data sheet goes to a file on its way", 128 * 1024, false, ""},
        {"a small bound and no file to be had", 128 * 1024, true, noRoom},
        {"one chunk; the rest in files", 64 * 1024, false, ""},
    };
    for (const Case& c : cases) {
        // The core properties name the second the workbook was made.
        for (time_t before = 0; before != std::time(nullptr);) {
            before = std::time(nullptr);
            ASSERT_EQ(writeWorkbookAt(set.dir / "FILES.xlsx", content, 0), "");
            test::SysCallsGuard guard;
            if (c.scratchFilesFail) guard.calls().open = failScratchFiles;
            const std::string error = writeWorkbookAt(set.dir / "CASE.xlsx", content, c.partsInMemory);
            if (!c.error.empty()) {
                EXPECT_EQ(error, "cannot write output file " + (set.dir / "CASE.xlsx").string() +
                                     c.error)
                    << c.what;
                break;
            }
            ASSERT_EQ(error, "") << c.what;
            if (before != std::time(nullptr)) continue;
            EXPECT_EQ(test::readFile(set.dir / "CASE.xlsx"), test::readFile(set.dir / "FILES.xlsx"))
                << c.what;
        }
    }
}

// Failures inside the module arrive with their reason, as the Failure of a
// write to the output; the library's own messages (raw names and all) never
// reach stderr.
TEST(XlsxExport, FailuresInsideTheModuleArriveWithTheirReason) {
    test::DiskDataSet set(1, 10, 100, 300, 0);
    const json metadata = exportMetadata(set.header, sourcesOf(set));
    const WorkbookContent content = workbookContent(set.expected, set.header, metadata);
    WorkbookContent tooLong = content;
    tooLong.metadataRows.back().value.text = std::string(40000, 'x');
    const int savedStderr = ::dup(2);
    const int capture = ::open((set.dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(capture, 2);

    struct Case {
        const char* what;
        std::function<std::string()> write;
        std::string reason;
    };
    const Case cases[] = {
        {"a full disk under the output",
         [&] {
             const int full = ::open("/dev/full", O_WRONLY);
             try {
                 writeXlsxWorkbook(full, (set.dir / "RUN.xlsx").string(), content);
             } catch (const Failure& f) {
                 ::close(full);
                 return f.detail;
             }
             ::close(full);
             return std::string();
         },
         "cannot write output file " + (set.dir / "RUN.xlsx").string() + ": " +
             hostErrorText(ENOSPC)},
        {"no room for the library's parts",
         [&] {
             test::SysCallsGuard guard;
             guard.calls().open = failScratchFiles;
             return writeWorkbookAt(set.dir / "PARTS.xlsx", content, 0);
         },
         "cannot write output file " + (set.dir / "PARTS.xlsx").string() + ": " +
             hostErrorText(ENOSPC)},
        {"a text the format cannot hold",
         [&] { return writeWorkbookAt(set.dir / "LONG.xlsx", tooLong); },
         "cannot write output file " + (set.dir / "LONG.xlsx").string() +
             ": String exceeds Excel's limit of 32,767 characters."},
    };
    std::vector<std::string> got;
    for (const Case& c : cases) got.push_back(c.write());
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    ::close(capture);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].reason) << cases[i].what;
    EXPECT_EQ(test::readFile(set.dir / "stderr"), "");
}

}  // namespace
}  // namespace keldran
