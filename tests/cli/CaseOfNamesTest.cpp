// Data sets whose names differ only in case: the named file is the one read,
// and no output of one is taken for, or written over by, the other's.
#include <gtest/gtest.h>

#include "support/CommandFixture.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;
using batchtest::entriesOf;
using batchtest::HeaderBytes;
using batchtest::ProgramRun;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using batchtest::writeDataSet;
using test::readFile;
using test::TempDir;

// One sample whose temperature count tells the data sets apart.
void writeOne(const fs::path& directory, const std::string& base, int16_t count) {
    writeDataSet(directory, base, simpleHeader(1, 5, 1), {count}, {count});
}

std::string sampleNamed(const std::string& name) {
    return HeaderBytes()
        .integer(batchtest::kTMAmode, 1)
        .integer(batchtest::kMeasDataPoint, 1)
        .text(40, name)
        .bytes();
}

TEST(CaseOfNames, OutputsThatDifferOnlyInCaseAreOneClaim) {
    struct Case {
        const char* arguments;
        const char* refused;  // the output the second data set may not write
        std::vector<std::string> written;
    };
    const Case kCases[] = {
        {"export c/d c/D",
         "c/D.csv",
         {"d.DM", "d.0", "d.1", "D.DM", "D.0", "D.1", "d.csv", "d.json"}},
        {"-o out x/a y/A", "out/A.TMA", {"a.TMA"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments);
        TempDir dir;
        for (const char* sub : {"c", "x", "y", "out"}) fs::create_directory(dir / sub);
        writeOne(dir / "c", "d", 1);
        writeOne(dir / "c", "D", 2);
        writeOne(dir / "x", "a", 1);
        writeOne(dir / "y", "A", 2);
        const ProgramRun run = runKeldran(c.arguments, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("keldran: output file ") + c.refused +
                               " was already written for an earlier data set\n");
        const fs::path written = c.written.size() > 1 ? dir / "c" : dir / "out";
        std::vector<std::string> want = c.written;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(entriesOf(written), want);
    }
    // What the first one wrote is its own.
    TempDir dir;
    fs::create_directory(dir / "c");
    writeOne(dir / "c", "d", 1);
    writeOne(dir / "c", "D", 2);
    ASSERT_EQ(runKeldran("export c/d c/D", dir.path()).status, 1);
    EXPECT_NE(readFile(dir / "c" / "d.json").find("\"c/d.DM\""), std::string::npos);
}

TEST(CaseOfNames, AnOutputInAnotherSpellingIsNotAnotherHeadersOutput) {
    TempDir dir;
    writeOne(dir.path(), "d", 1);
    writeOne(dir.path(), "D", 2);
    ASSERT_EQ(runKeldran("-l 2 d", dir.path()).status, 0);
    const ProgramRun second = runKeldran("-l 2 D", dir.path());
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(readFile(dir / "d.TMA"), ".08\t.1\r\n");
    EXPECT_EQ(readFile(dir / "D.TMA"), ".16\t.2\r\n");
    // With no header of that spelling, an output in any case is replaced.
    fs::remove(dir / "d.DM");
    fs::remove(dir / "D.TMA");
    ASSERT_EQ(runKeldran("-l 2 D", dir.path()).status, 0);
    EXPECT_EQ(readFile(dir / "d.TMA"), ".16\t.2\r\n");
    EXPECT_FALSE(fs::exists(dir / "D.TMA"));
}

TEST(CaseOfNames, TheNamedHeaderAndItsOwnChannelFilesAreRead) {
    struct Case {
        const char* argument;
        const char* sampleName;
    };
    const Case kCases[] = {
        {"run.dm", "LOWER"}, {"RUN.DM", "UPPER"}, {"run", "LOWER"},
        {"RUN", "UPPER"},    {"Run", "UPPER"},  // no spelling of its own: the first in byte order
    };
    TempDir dir;
    writeDataSet(dir.path(), "RUN", sampleNamed("UPPER"), {1}, {1});
    writeDataSet(dir.path(), "run", sampleNamed("LOWER"), {2}, {2});
    fs::rename(dir / "run.DM", dir / "run.dm");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        const ProgramRun info = runKeldran(std::string("info --json ") + c.argument, dir.path());
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find(c.sampleName), std::string::npos) << info.out;
        const ProgramRun convert = runKeldran(std::string("-o - -l 2 ") + c.argument, dir.path());
        EXPECT_EQ(convert.out,
                  c.sampleName == std::string("LOWER") ? ".16\t.2\r\n" : ".08\t.1\r\n");
    }
}

}  // namespace
}  // namespace keldran
