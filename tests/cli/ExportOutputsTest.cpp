// What one export leaves on the disk: whole files or none, a workbook that
// carries its metadata inside, nothing left by a run killed midway.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/CommandFixture.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;
using batchtest::entriesOf;
using batchtest::ProgramRun;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using batchtest::spreadCounts;
using batchtest::writeDataSet;
using test::readFile;
using test::TempDir;
using test::writeFile;

using Names = std::vector<std::string>;

// The largest data set: its workbook's parts run to megabytes.
void writeLargest(const fs::path& dir, const std::string& name, uint32_t seed) {
    writeDataSet(dir, name, simpleHeader(2, 5, 32767), spreadCounts(32767, seed),
                 spreadCounts(32767, seed + 1));
}

// libxlsxwriter writes its parts first and zips them after: a write that
// fails in either step fails the workbook with the disk's reason, and
// nothing is left under the final name, new or old.
TEST(ExportOutputs, AWorkbookTooLargeForTheLimitFailsAndLeavesNothing) {
    TempDir dir;
    writeLargest(dir.path(), "BIG", 1);
    ProgramRun run = runKeldran("export -f xlsx BIG", dir.path(), "ulimit -f 200; ");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keldran: cannot write output file BIG.xlsx: file too large\n");
    EXPECT_EQ(entriesOf(dir.path()), (Names{"BIG.0", "BIG.1", "BIG.DM"}));

    writeFile(dir / "BIG.xlsx", "an earlier workbook");
    run = runKeldran("export -f xlsx BIG", dir.path(), "ulimit -f 200; ");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(dir / "BIG.xlsx"), "an earlier workbook");
    EXPECT_EQ(entriesOf(dir.path()), (Names{"BIG.0", "BIG.1", "BIG.DM", "BIG.xlsx"}));
}

// Eight workers killed while they write (once the first workbook is there,
// with eight more to go): each new file has no name until it is whole, so
// what is left is whole workbooks and nothing else.
TEST(ExportOutputs, WorkersKilledMidwayLeaveNoStrays) {
    TempDir dir;
    Names inputs;
    std::string names;
    for (int i = 0; i < 16; ++i) {
        const std::string name = "S" + std::to_string(i);
        writeLargest(dir.path(), name, static_cast<uint32_t>(i * 2));
        for (const char* ext : {".0", ".1", ".DM"}) inputs.push_back(name + ext);
        names += " " + name;
    }
    const std::string script = "cd " + batchtest::quoted(dir.str()) + " && (" +
                               batchtest::quoted(KELDRAN_BINARY) + " export -q -f xlsx -j 8" +
                               names +
                               " & pid=$!; until ls *.xlsx; do sleep 0.005; done; kill -9 $pid;"
                               " wait $pid) >/dev/null 2>&1";
    test::runCommand(script);
    Names left;
    for (const std::string& entry : entriesOf(dir.path()))
        if (std::find(inputs.begin(), inputs.end(), entry) == inputs.end()) left.push_back(entry);
    EXPECT_GE(left.size(), 1u);
    EXPECT_LT(left.size(), 16u) << "the run ended before it was killed";
    for (const std::string& entry : left) {
        EXPECT_TRUE(entry.ends_with(".xlsx")) << entry;
        const std::string check =
            "/usr/bin/python3 -c 'import sys, zipfile; "
            "sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' " +
            batchtest::quoted((dir / entry).string());
        EXPECT_EQ(test::runCommand(check), 0) << entry << " is not whole";
    }
}

// The CSV and its metadata go together: when the metadata cannot be
// written, the data set fails and its new CSV goes too.
TEST(ExportOutputs, ADataSetWhoseMetadataFailsLeavesNoCsv) {
    TempDir dir;
    writeDataSet(dir.path(), "S", simpleHeader(1, 5, 3), {3700, 3701, 3702}, {1, 2, 3});
    fs::create_directory(dir / "S.json");
    const ProgramRun run = runKeldran("export S", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("keldran: cannot ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("S.json"), std::string::npos) << run.err;
    EXPECT_EQ(entriesOf(dir.path()), (Names{"S.0", "S.1", "S.DM", "S.json"}));
}

// A workbook holds its metadata in its Metadata sheet: -f xlsx writes no
// NAME.json, and leaves the CSV's metadata as it was.
TEST(ExportOutputs, AWorkbookWritesNoMetadataFile) {
    TempDir dir;
    writeDataSet(dir.path(), "S", simpleHeader(1, 5, 3), {3700, 3701, 3702}, {1, 2, 3});
    ProgramRun run = runKeldran("export -f xlsx S", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(entriesOf(dir.path()), (Names{"S.0", "S.1", "S.DM", "S.xlsx"}));
    run = runKeldran("export S", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string csvMetadata = readFile(dir / "S.json");
    run = runKeldran("export -f xlsx S", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir / "S.json"), csvMetadata);
    EXPECT_NE(csvMetadata.find("\"S.csv\""), std::string::npos);
}

// A TMAmode other than 1 or 2 gives no resolution: every length change is 0,
// which the commands say on stderr as they do for short channel files.
TEST(ExportOutputs, AnUnknownModeIsWarnedOfOnStderr) {
    TempDir dir;
    writeDataSet(dir.path(), "M", simpleHeader(3, 5, 3), {3700, 3701, 3702}, {1, 2, 3});
    const std::string warning =
        "keldran: warning: header file M.DM has TMAmode 3, neither MACRO (1) nor MICRO (2): "
        "every length change converts as 0\n";
    for (const char* command : {"convert M", "export M", "export -f xlsx M"}) {
        const ProgramRun run = runKeldran(command, dir.path());
        EXPECT_EQ(run.status, 0) << command << run.err;
        EXPECT_EQ(run.err, warning) << command;
    }
    writeDataSet(dir.path(), "K", simpleHeader(2, 5, 3), {3700, 3701, 3702}, {1, 2, 3});
    EXPECT_EQ(runKeldran("convert K", dir.path()).err, "");
}

}  // namespace
}  // namespace keldran
