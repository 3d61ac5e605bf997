// keldran export and info --json as processes: files made, errors told whole,
// nothing partial left, and the outputs read back by readers that are not ours.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "support/CommandFixture.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;
using batchtest::entriesOf;
using batchtest::ErrorCase;
using batchtest::expectEachFailure;
using batchtest::ProgramRun;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using batchtest::spreadCounts;
using batchtest::writeDataSet;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Each row holds a label, the arguments, a step that spoils the data directory, and the whole of
// standard error expected. The workbook rows repeat a missing output directory and a missing
// channel file, so both formats must word these errors alike, differing just in the file named.
TEST(ExportCommand, EveryFailureIsOneMessageAndWritesNothing) {
    const ErrorCase kCases[] = {
        {"missing header", "NONE.DM", [](const fs::path&) {},
         "keldran: cannot open header file NONE.DM: no such file or directory\n"},
        {"missing .1", "SAMPLE", [](const fs::path& d) { fs::remove(d / "SAMPLE.1"); },
         "keldran: cannot open channel file SAMPLE.1: no such file or directory\n"},
        {"no output directory", "-o nowhere SAMPLE", [](const fs::path&) {},
         "keldran: cannot create output file nowhere/SAMPLE.csv: no such directory\n"},
        {"output directory is a file", "-o plain SAMPLE",
         [](const fs::path& d) { writeFile(d / "plain", "x"); },
         "keldran: cannot create output file plain/SAMPLE.csv: not a directory\n"},
        {"workbook without a directory", "-f xlsx -o nowhere SAMPLE", [](const fs::path&) {},
         "keldran: cannot create output file nowhere/SAMPLE.xlsx: no such directory\n"},
        {"workbook of a missing channel", "-f xlsx SAMPLE",
         [](const fs::path& d) { fs::remove(d / "SAMPLE.0"); },
         "keldran: cannot open channel file SAMPLE.0: no such file or directory\n"},
    };
    expectEachFailure(kCases, "export ");
}

// SAMPLE and sample.dm lead to the same data set, because the second spelling has no file of its
// own and is matched without regard to case. Both therefore claim SAMPLE.csv. The message names no
// argument, so the expected text is the same whichever of the two workers gets there first.
TEST(ExportCommand, ASecondWriterOfTheSameFileFailsAndTheFirstStays) {
    TempDir dir;
    writeDataSet(dir.path(), "SAMPLE", simpleHeader(1, 5, 2), {1, 2}, {3, 4});
    const ProgramRun run = runKeldran("export -j 2 SAMPLE sample.dm", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "keldran: output file SAMPLE.csv was already written for an earlier data set\n");
    // The names are compared in byte order, where capitals sort before small letters, so SAMPLE.DM
    // precedes SAMPLE.csv. A leftover temporary or a second output spelled sample.csv would make
    // the list longer and fail the test.
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"SAMPLE.0", "SAMPLE.1", "SAMPLE.DM",
                                                               "SAMPLE.csv", "SAMPLE.json"}));
}

// A program copied away from its workbook module: every data set's message
// says why, not only the first one's.
TEST(ExportCommand, WithoutItsModuleEveryWorkbookSaysWhy) {
    TempDir dir;
    // Just the executable is copied, so the module it loads at run time is not beside it.
    fs::copy_file(KELDRAN_BINARY, dir / "keldran");
    for (const char* name : {"A", "B"})
        writeDataSet(dir.path(), name, simpleHeader(1, 5, 2), {1, 2}, {3, 4});
    const std::string errPath = (dir / "err").string();
    const int status = test::runCommand("cd " + batchtest::quoted(dir.str()) +
                                        " && ./keldran export -q -f xlsx A B 2>err");
    const std::string err = readFile(errPath);
    // A build without workbook support is recognised by its own message: it either rejects an
    // option or says nothing of xlsx. The checks below would have no meaning there.
    if (err.find("unknown option") != std::string::npos || err.find("xlsx") == std::string::npos)
        GTEST_SKIP() << "no workbooks in this build: " << err;
    EXPECT_NE(status, 0);
    const std::string why = "cannot open shared object file: No such file or directory\n";
    // The first line is kept with its newline, since the expected reason ends in one too. If there
    // is no newline, find gives npos, npos + 1 wraps to 0, and the empty string fails the checks
    // below.
    const std::string first = err.substr(0, err.find('\n') + 1);
    // The start and the end of the line are checked separately because the loader's own text
    // between them depends on the module's path.
    EXPECT_TRUE(
        first.starts_with("keldran: cannot write output file A.xlsx: cannot load the "
                          "workbook module: "))
        << err;
    EXPECT_TRUE(first.ends_with(why)) << err;
    // What follows the first line must come from B. Were B's message missing or without its
    // reason, this remainder would not end with the loader's text.
    EXPECT_TRUE(err.substr(first.size()).ends_with(why)) << err;
    EXPECT_FALSE(fs::exists(dir / "A.xlsx"));
    EXPECT_FALSE(fs::exists(dir / "B.xlsx"));
}

// Status 2 sets a wrong command line apart from a data set that failed, which gives 1. The
// directory is empty, yet no row expects a missing header to be reported: the arguments are judged
// before the data sets are opened.
TEST(ExportCommand, UsageErrorsExitWithTwo) {
    const char* kCases[][2] = {
        {"", "no data set named"},
        {"-f ods SAMPLE", "the format must be csv or xlsx, not 'ods'"},
        {"-o - A B", "-o - writes one data set to standard output, not 2"},
        {"-f xlsx -o - A", "-o - writes the CSV of one data set; a workbook needs a directory"},
        {"--metadata A", "unknown option --metadata"},
        {"--csv-dialect tab A", "the CSV dialect must be comma or excel-semicolon, not 'tab'"},
        {"-f xlsx --csv-dialect excel-semicolon A",
         "--csv-dialect is for CSV; a workbook holds numbers"},
    };
    TempDir dir;
    for (const auto& c : kCases) {
        const ProgramRun run = runKeldran(std::string("export ") + c[0], dir.path());
        EXPECT_EQ(run.status, 2) << c[0];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("keldran: ") + c[1] +
                               "\nTry 'keldran export --help' for more information.\n");
    }
}

TEST(ExportCommand, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    writeDataSet(dir.path(), "BIG", simpleHeader(2, 5, 500), spreadCounts(500, 5),
                 spreadCounts(500, 6));
    writeFile(dir / "BIG.csv", "an earlier export\n");
    // The shell's file size limit stands in for a full disk. Its unit is 512 or 1024 bytes
    // depending on the shell, and 500 rows of at least 11 bytes exceed either. Going over the
    // limit also raises SIGXFSZ, whose default action kills the process, so status 1 with a
    // message shows that the program outlived it.
    const ProgramRun run = runKeldran("export BIG", dir.path(), "ulimit -f 1; ");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keldran: cannot write output file BIG.csv: file too large\n");
    EXPECT_EQ(readFile(dir / "BIG.csv"), "an earlier export\n");
    // BIG.json is absent as well: a failed CSV leaves no metadata behind.
    EXPECT_EQ(entriesOf(dir.path()),
              (std::vector<std::string>{"BIG.0", "BIG.1", "BIG.DM", "BIG.csv"}));
}

TEST(ExportCommand, StandardOutputHasTheCsvAlone) {
    TempDir dir;
    writeDataSet(dir.path(), "S", simpleHeader(1, 5, 2), {3700, 3701}, {10, -10});
    const ProgramRun run = runKeldran("export -o - S", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // A temperature count is worth 0.08 K, so 3700 gives 296 K, and less 273.15 that is 22.85 C. A
    // length count is worth 0.1 um here, so 10 and -10 give 1 and -1. The strain is left empty,
    // hence the comma that ends each row.
    EXPECT_EQ(run.out,
              "sample,time_s,temperature_K,temperature_C,length_change_um,strain\n"
              "1,0,296,22.85,1,\n"
              "2,0.5,296.08,22.93,-1,\n");
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"S.0", "S.1", "S.DM"}));
}

// For a spreadsheet set to a decimal comma: semicolons and decimal commas,
// and pandas, told so, reads every value the comma CSV gives.
TEST(ExportCommand, TheSemicolonDialectReadsBackAsTheCommaCsv) {
    if (test::runCommand("/usr/bin/python3 -c 'import pandas'") != 0)
        GTEST_SKIP() << "no pandas for /usr/bin/python3";
    TempDir dir;
    batchtest::HeaderBytes header;
    header.integer(batchtest::kTMAmode, 2)
        .integer(16, 2500)
        .integer(batchtest::kSamplingTime, 7)
        .integer(batchtest::kMeasDataPoint, 3000);
    writeDataSet(dir.path(), "R", header.bytes(), spreadCounts(3000, 3), spreadCounts(3000, 4));
    // Both exports are called R.csv, so the second needs a directory of its own to leave the first
    // in place for the comparison.
    fs::create_directory(dir / "semi");
    ASSERT_EQ(runKeldran("export R", dir.path()).status, 0);
    const ProgramRun run = runKeldran("export --csv-dialect excel-semicolon -o semi R", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string semi = readFile(dir / "semi" / "R.csv");
    EXPECT_TRUE(
        semi.starts_with("sample;time_s;temperature_K;temperature_C;length_change_um;strain\n"));
    EXPECT_EQ(semi.find('.'), std::string::npos);
    // The round_trip parser rounds correctly, so equal numbers compare equal to the last bit.
    // DataFrame.equals also accepts missing values in the same places, which == would not. The
    // dtype check catches a column left as text because its decimal commas were not understood.
    const std::string script =
        "import pandas; a = pandas.read_csv('R.csv', float_precision='round_trip'); "
        "b = pandas.read_csv('semi/R.csv', sep=';', decimal=',', float_precision='round_trip'); "
        "assert list(a.columns) == list(b.columns) and a.equals(b), (a.compare(b)); "
        "assert all(str(t) in ('int64', 'float64') for t in b.dtypes), b.dtypes; "
        "print(len(b))";
    std::string output;
    ASSERT_EQ(test::runCommand("cd " + batchtest::quoted(dir.str()) + " && /usr/bin/python3 -c " +
                                   batchtest::quoted(script) + " 2>&1",
                               &output),
              0)
        << output;
    EXPECT_EQ(output, "3000\n");
}

// The CSV through pandas and numpy as they come, the JSON through a parser.
TEST(ExportCommand, TodaysToolsReadWhatItWrites) {
    if (test::runCommand("/usr/bin/python3 -c 'import pandas, numpy'") != 0)
        GTEST_SKIP() << "no pandas and numpy for /usr/bin/python3";
    TempDir dir;
    batchtest::HeaderBytes header;
    header.integer(batchtest::kTMAmode, 2)
        .integer(16, 2500)
        .integer(batchtest::kSamplingTime, 5)
        .integer(batchtest::kMeasDataPoint, 400)
        .text(40, "\xB1\xB2\xB3 rod");  // half-width katakana
    writeDataSet(dir.path(), "Run1", header.bytes(), spreadCounts(400, 1), spreadCounts(400, 2));
    // The argument is run1 but the files are Run1.*; the outputs read below take their spelling
    // from the files.
    ProgramRun run = runKeldran("export -j 2 run1", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Both readers' temperatures are narrowed to 32-bit floats before comparing, as their parsers
    // may differ in the last digits of a double. The last sample number, 400, shows that the count
    // starts at 1.
    const std::string script =
        "import pandas, numpy; d = pandas.read_csv('Run1.csv'); "
        "assert all(str(t) in ('int64', 'float64') for t in d.dtypes), d.dtypes; "
        "a = numpy.genfromtxt('Run1.csv', names=True, delimiter=','); "
        "assert len(d) == 400 and len(a) == 400; "
        "assert (d['temperature_K'].to_numpy(numpy.float32) == "
        "a['temperature_K'].astype(numpy.float32)).all(); "
        "print(d['sample'].iloc[-1])";
    std::string output;
    ASSERT_EQ(test::runCommand("cd " + batchtest::quoted(dir.str()) + " && /usr/bin/python3 -c " +
                                   batchtest::quoted(script),
                               &output),
              0)
        << output;
    EXPECT_EQ(output, "400\n");

    const nlohmann::json metadata = nlohmann::json::parse(readFile(dir / "Run1.json"));
    EXPECT_EQ(metadata["format"], "keldran-metadata");
    EXPECT_EQ(metadata["files"]["data"], "Run1.csv");
    // The header holds one byte per katakana and the JSON holds Unicode: byte B1 becomes U+FF71,
    // B2 becomes U+FF72.
    EXPECT_EQ(metadata["header"]["SampleName"], "\uFF71\uFF72\uFF73 rod");
    EXPECT_EQ(metadata["quantities"]["sensitivity"], "MICRO");
    EXPECT_EQ(metadata["warnings"], nlohmann::json::array());

    // info --json gives the same object, without a data file.
    run = runKeldran("info --json Run1.DM", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json info = nlohmann::json::parse(run.out);
    EXPECT_TRUE(info["files"]["data"].is_null());
    // With the one expected difference filled in, the two objects must match in each key. As the
    // export was asked for run1 and this for Run1.DM, the argument's spelling must leave no trace
    // in the metadata.
    info["files"]["data"] = "Run1.csv";
    EXPECT_EQ(info, metadata);
}

}  // namespace
}  // namespace keldran
