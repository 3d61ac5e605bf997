// build/keldran converting data sets as a process: the same bytes as the
// interactive run, the places the output goes, the names it accepts, and
// every way a data set can fail without leaving a partial file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "support/CommandFixture.h"

namespace keldran {
namespace {

using batchtest::entriesOf;
using batchtest::ErrorCase;
using batchtest::expectEachFailure;
using batchtest::HeaderBytes;
using batchtest::interactiveOutput;
using batchtest::ProgramRun;
using batchtest::quoted;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using batchtest::spreadCounts;
using batchtest::writeDataSet;
using test::readFile;
using test::TempDir;
using test::writeFile;

namespace fs = std::filesystem;

// Runs the program on small data sets built in a temporary directory and checks the .TMA files,
// the messages and the directory listing afterwards. Expected bytes come either from
// interactiveOutput on the same data or from literal text worked out by hand. writeFixture turns
// one Fixture row into the files of a data set called DATA; the layout comparison uses every row
// and the warning test uses the short one. Failures are provoked by removed or replaced files,
// permissions, a file size limit and a full device, and the tests then check what is left behind.
struct Fixture {
    const char* name;
    int16_t mode;
    int16_t samplingTime;
    int16_t points;
    int channelRecords;  // records in each channel file
};

// Values at both ends of every template, times that overflow "######.#" from
// sample 307 on, the 16-bit counter's last sample, and channel files that end
// before the header's count (half a record in the ".1" file).
const Fixture kFixtures[] = {
    {"limits", 2, 32767, 400, 400},
    {"full", 1, 1, 32767, 32767},
    {"short", 2, 7, 50, 20},
};

void writeFixture(const fs::path& dir, const Fixture& f) {
    writeDataSet(dir, "DATA", simpleHeader(f.mode, f.samplingTime, f.points),
                 spreadCounts(f.channelRecords, 1), spreadCounts(f.channelRecords, 2));
    // The extra byte depends on the row's name and not on its counts; renaming the row would drop
    // it and change the warning that ShortChannelFilesConvertWithAWarning expects.
    if (std::string(f.name) == "short")
        test::writeFile(dir / "DATA.1", readFile(dir / "DATA.1") + "\x05");
}

TEST(BatchConvert, BothLayoutsAreTheInteractiveRunsBytes) {
    for (const Fixture& f : kFixtures) {
        for (int16_t layout : {1, 2}) {
            SCOPED_TRACE(std::string(f.name) + " layout " + std::to_string(layout));
            // A directory for each layout, so that the listing below cannot contain output from
            // the other one.
            TempDir dir;
            writeFixture(dir.path(), f);
            const std::string expected = interactiveOutput(dir.path(), "DATA", layout);
            const ProgramRun run =
                runKeldran("-l " + std::to_string(layout) + " DATA.DM", dir.path());
            EXPECT_EQ(run.status, 0) << run.err;
            const std::string written = readFile(dir / "DATA.TMA");
            EXPECT_EQ(written.size(), expected.size());
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts, which run to
            // 32767 samples in the "full" row.
            EXPECT_TRUE(written == expected) << "the .TMA bytes differ";
            EXPECT_EQ(entriesOf(dir.path()),
                      (std::vector<std::string>{"DATA.0", "DATA.1", "DATA.DM", "DATA.TMA"}));
        }
    }
}

TEST(BatchConvert, LayoutOneIsTheDefaultAndSpotValuesAreRight) {
    TempDir dir;
    // Channel 0 counts 0.08 K each: 3413 gives 273.04. In mode 2 channel 1 counts 0.002: 1234
    // gives 2.468. A sampling time of 5 means steps of 0.5 s. The count -32768 gives -2621.44,
    // eight characters for a column of seven, so it is printed in full behind a % and pushes the
    // rest of its line to the right.
    writeDataSet(dir.path(), "SAMPLE", simpleHeader(2, 5, 3), {3413, 3601, -32768}, {0, 1234, 1});
    const ProgramRun run = runKeldran("SAMPLE.DM", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir / "SAMPLE.TMA"),
              "    sec,       K,    miro m\r\n"
              "     0.0, 273.04,     0.000\r\n"
              "     0.5, 288.08,     2.468\r\n"
              "     1.0,%-2621.44,     0.002\r\n");
}

TEST(BatchConvert, EachDataSetStartsWithAFreshHeader) {
    // In one dialogue run a mode-0 header would keep the 0.002 of the one
    // before; here each data set is a run of its own, so its lengths are 0.
    TempDir dir;
    // MICRO has to come first, since a leftover 0.002 can only reach a later data set. If it did,
    // the 1000 counts of NOMODE would convert to 2 and not to 0.
    writeDataSet(dir.path(), "MICRO", simpleHeader(2, 5, 1), {100}, {1000});
    writeDataSet(dir.path(), "NOMODE", simpleHeader(0, 5, 1), {100}, {1000});
    const ProgramRun run = runKeldran("-l 2 MICRO NOMODE", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir / "MICRO.TMA"), "8\t2\r\n");
    EXPECT_EQ(readFile(dir / "NOMODE.TMA"), "8\t0\r\n");
}

TEST(BatchConvert, OutputDirectoryAndStandardOutput) {
    TempDir dir;
    writeDataSet(dir.path(), "SAMPLE", simpleHeader(1, 10, 40), spreadCounts(40, 3),
                 spreadCounts(40, 4));
    const std::string expected = interactiveOutput(dir.path(), "SAMPLE", 2);
    fs::create_directory(dir / "out");
    // The old file is spelled in lower case while the data set is in upper case. The run must
    // replace it under its existing name; a second file SAMPLE.TMA would show up in the listing.
    writeFile(dir / "out" / "sample.tma", "old text, replaced whatever its case");

    ProgramRun run = runKeldran("-l 2 -o out SAMPLE.DM", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(entriesOf(dir / "out"), std::vector<std::string>{"sample.tma"});
    EXPECT_TRUE(readFile(dir / "out" / "sample.tma") == expected);
    EXPECT_FALSE(fs::exists(dir / "SAMPLE.TMA"));

    // The same conversion through the long option forms. The converted text must be all that
    // standard output receives, with no file beside the header.
    run = runKeldran("--layout=2 --output-dir - SAMPLE", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == expected);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fs::exists(dir / "SAMPLE.TMA"));
}

TEST(BatchConvert, NamesResolveInAnyCaseWithOrWithoutTheExtension) {
    TempDir dir;
    fs::create_directories(dir / "Run" / "Data");
    const fs::path data = dir / "Run" / "Data";
    // The three files of one data set are each spelled differently, so each has to be found by its
    // own search and not by adding an extension to the name of the header.
    writeFile(data / "Tma01.Dm", simpleHeader(2, 5, 2));
    writeFile(data / "TMA01.0", batchtest::channelBytes({3413, 3601}));
    writeFile(data / "tma01.1", batchtest::channelBytes({0, 1234}));
    const char* const kNames[] = {"run/data/TMA01", "RUN/DATA/tma01.dm", "Run/Data/Tma01.Dm",
                                  "./run/DATA/../data/tma01"};
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const ProgramRun run = runKeldran("-l 2 " + quoted(name), dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        // The output takes the header's spelling of the base name.
        EXPECT_EQ(readFile(data / "Tma01.TMA"), "273.04\t0\r\n288.08\t2.468\r\n");
        // Removed so that the next name has to produce the file itself; otherwise its check could
        // pass on the output of this one.
        fs::remove(data / "Tma01.TMA");
    }
}

TEST(BatchConvert, ShortChannelFilesConvertWithAWarning) {
    TempDir dir;
    // Index 2 is the "short" row: 20 records for 50 samples, plus one stray byte in DATA.1.
    // Reordering kFixtures breaks this test.
    writeFixture(dir.path(), kFixtures[2]);
    const ProgramRun run = runKeldran("DATA", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "keldran: warning: channel file DATA.0 holds 20 records of the 50 samples of its "
              "header; the missing ones convert as 0\n"
              "keldran: warning: channel file DATA.1 holds 20 records and 1 byte of the 50 "
              "samples of its header; the missing ones convert as 0\n");
}

TEST(BatchConvert, EveryFailureNamesTheFileAndLeavesNoOutput) {
    // Each case gives a label, the arguments, a step that prepares the directory and the exact
    // message. Cases that remove a channel file count on a complete SAMPLE being there before that
    // step. The messages tell a missing directory on the path from a missing file, and names given
    // without an extension are reported with .DM.
    const ErrorCase kCases[] = {
        {"missing header", "NONE.DM", [](const fs::path&) {},
         "keldran: cannot open header file NONE.DM: no such file or directory\n"},
        {"missing directory", "gone/SAMPLE", [](const fs::path&) {},
         "keldran: cannot open header file gone/SAMPLE.DM: no such directory\n"},
        {"missing .0", "SAMPLE", [](const fs::path& d) { fs::remove(d / "SAMPLE.0"); },
         "keldran: cannot open channel file SAMPLE.0: no such file or directory\n"},
        {"missing .1", "SAMPLE", [](const fs::path& d) { fs::remove(d / "SAMPLE.1"); },
         "keldran: cannot open channel file SAMPLE.1: no such file or directory\n"},
        {"header is a directory", "DIR.DM",
         [](const fs::path& d) { fs::create_directory(d / "DIR.DM"); },
         "keldran: cannot open header file DIR.DM: is a directory\n"},
        {"channel is a directory", "SAMPLE",
         [](const fs::path& d) {
             // The file has to go first, because create_directory fails where a regular file
             // already has the name.
             fs::remove(d / "SAMPLE.1");
             fs::create_directory(d / "SAMPLE.1");
         },
         "keldran: cannot open channel file SAMPLE.1: is a directory\n"},
        {"no output directory", "-o nowhere SAMPLE", [](const fs::path&) {},
         "keldran: cannot create output file nowhere/SAMPLE.TMA: no such directory\n"},
        {"output directory is a file", "-o plain SAMPLE",
         [](const fs::path& d) { writeFile(d / "plain", "x"); },
         "keldran: cannot create output file plain/SAMPLE.TMA: not a directory\n"},
        {"output name is a directory", "SAMPLE",
         [](const fs::path& d) { fs::create_directory(d / "SAMPLE.TMA"); },
         "keldran: cannot create output file SAMPLE.TMA: is a directory\n"},
        {"no name", "sub/", [](const fs::path& d) { fs::create_directory(d / "sub"); },
         "keldran: 'sub/' names no data set\n"},
    };
    expectEachFailure(kCases, "");
}

TEST(BatchConvert, AReadOnlyDirectoryIsReported) {
    // Root is not held back by permission bits, so as root the write would succeed and the test
    // would prove nothing.
    const std::optional<std::string> runner = batchtest::unprivilegedRunner();
    if (!runner) GTEST_SKIP() << "no way to run the program without root's rights";
    TempDir dir;
    // The program may run as another user, who must be able to pass through this directory to
    // reach "ro".
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
    fs::create_directory(dir / "ro");
    writeDataSet(dir / "ro", "SAMPLE", simpleHeader(1, 5, 2), {1, 2}, {3, 4});
    // Write permission goes only after the data set is in place; the directory accepts no new
    // files from an ordinary user afterwards.
    fs::permissions(dir / "ro",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const ProgramRun run = runKeldran("SAMPLE", dir / "ro", {}, *runner);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "keldran: cannot create output file SAMPLE.TMA: permission denied\n");
    EXPECT_FALSE(fs::exists(dir / "ro" / "SAMPLE.TMA"));
}

TEST(BatchConvert, AWriteThatFailsPartWayLeavesTheOldFileAndNoTemporary) {
    // ulimit -f 1 stops a file at 512 bytes: the write fails after part of
    // the text has reached the disk.
    TempDir dir;
    // In layout 1 a line takes at least 29 bytes, so BIG needs more than 14000 bytes and hits the
    // limit, while TINY with its title and two samples needs 87. In layout 2 the 500 lines of BIG
    // take at least 5 bytes each, still well above 512.
    writeDataSet(dir.path(), "BIG", simpleHeader(2, 5, 500), spreadCounts(500, 5),
                 spreadCounts(500, 6));
    writeDataSet(dir.path(), "TINY", simpleHeader(2, 5, 2), {1, 2}, {3, 4});
    writeFile(dir / "BIG.TMA", "the file of an earlier run\r\n");
    for (const char* layout : {"1", "2"}) {
        SCOPED_TRACE(layout);
        const ProgramRun run =
            runKeldran(std::string("-l ") + layout + " BIG TINY", dir.path(), "ulimit -f 1; ");
        // Exceeding the limit also raises SIGXFSZ, which ends a process by default. Status 1 and
        // the message below require the program to survive the signal and report the failed write.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "keldran: cannot write output file BIG.TMA: file too large\n");
        EXPECT_EQ(readFile(dir / "BIG.TMA"), "the file of an earlier run\r\n");
        // The other data set still converts, and no temporary file is left.
        EXPECT_EQ(entriesOf(dir.path()),
                  (std::vector<std::string>{"BIG.0", "BIG.1", "BIG.DM", "BIG.TMA", "TINY.0",
                                            "TINY.1", "TINY.DM", "TINY.TMA"}));
    }
}

TEST(BatchConvert, AFullStandardOutputFailsAndSaysWhy) {
    TempDir dir;
    writeDataSet(dir.path(), "SAMPLE", simpleHeader(1, 5, 200), spreadCounts(200, 7),
                 spreadCounts(200, 8));
    // The program and its arguments are appended to this prefix and become $0 and $@ of the inner
    // shell, which redirects standard output and then runs them unchanged. On Linux every write to
    // /dev/full fails as if the disk were full.
    const std::string toFullDevice = "sh -c 'exec \"$0\" \"$@\" >/dev/full' ";
    const std::string standardOutput = "keldran: cannot write standard output: disk full\n";
    // Conversions name standard output as their output file, while the reporting commands use the
    // shared message.
    const std::pair<const char*, std::string> kCases[] = {
        {"-o - SAMPLE", "keldran: cannot write output file standard output: disk full\n"},
        {"export -o - SAMPLE", "keldran: cannot write output file standard output: disk full\n"},
        {"--info SAMPLE", standardOutput},
        {"info --json SAMPLE", standardOutput},
        {"analyze SAMPLE", standardOutput},
        {"analyze --json --cte 300:400 SAMPLE", standardOutput},
        {"plot SAMPLE", standardOutput},
    };
    for (const auto& [arguments, message] : kCases) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = runKeldran(arguments, dir.path(), {}, toFullDevice);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, message);
    }
}

TEST(BatchConvert, FailedDataSetsDoNotStopTheOthers) {
    TempDir dir;
    writeDataSet(dir.path(), "ONE", simpleHeader(1, 5, 1), {1}, {1});
    writeDataSet(dir.path(), "TWO", simpleHeader(1, 5, 1), {2}, {2});
    // ONE.DM names the same data set as ONE, so it would write ONE.TMA a second time and is
    // refused. MISSING stands before TWO to show that the run goes on after a failure.
    const ProgramRun run = runKeldran("-l 2 ONE MISSING TWO ONE.DM", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "keldran: cannot open header file MISSING.DM: no such file or directory\n"
              "keldran: output file ONE.TMA was already written for an earlier data set\n");
    // Still the result of the first ONE: one count is .08 K and, in mode 1, .1 in length. TWO
    // holds counts of 2 and so gives .16 and .2.
    EXPECT_EQ(readFile(dir / "ONE.TMA"), ".08\t.1\r\n");
    EXPECT_EQ(readFile(dir / "TWO.TMA"), ".16\t.2\r\n");
}

}  // namespace
}  // namespace keldran
