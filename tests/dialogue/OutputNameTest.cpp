// The name of the ".TMA" file: the base name of the header file as the disk
// spells it, whatever case was typed, in the dialogue and on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CommandFixture.h"
#include "faults/FaultFixture.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;

struct Spelling {
    const char* onDisk;  // base name of the data set's files
    const char* typed;   // in the dialogue and on the command line
    const char* output;  // the ".TMA" written
};

const Spelling kSpellings[] = {
    {"SAMPLE", "sample", "SAMPLE.TMA"},
    {"run1", "RUN1", "run1.TMA"},
    {"MiXed", "mixed", "MiXed.TMA"},
};

std::vector<std::string> tmaFilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const std::string& name : batchtest::entriesOf(dir))
        if (name.size() > 4 && test::occurrences(name, ".TMA") == 1) names.push_back(name);
    return names;
}

class OutputName : public ::testing::TestWithParam<Spelling> {};

TEST_P(OutputName, OfTheDialogueFollowsTheHeaderFileOnTheDisk) {
    const Spelling& s = GetParam();
    test::TempDir dir;
    test::writeFaultDataSet(dir.path(), s.onDisk, 3);
    test::VelSetting vel(dir.str() + "/");
    const test::FaultRun run = test::runFaulty(test::conversionKeys(s.typed));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(tmaFilesIn(dir.path()), std::vector<std::string>{s.output});
    EXPECT_NE(run.transcript.find("  ======= Your ASCII file =======  " + dir.str() + "/" +
                                  s.output + "\n"),
              std::string::npos)
        << run.transcript;
}

TEST_P(OutputName, OfTheCommandLineFollowsTheHeaderFileOnTheDisk) {
    const Spelling& s = GetParam();
    test::TempDir dir;
    test::writeFaultDataSet(dir.path(), s.onDisk, 3);
    const batchtest::ProgramRun run = batchtest::runKeldran(s.typed, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(tmaFilesIn(dir.path()), std::vector<std::string>{s.output});
}

INSTANTIATE_TEST_SUITE_P(Spellings, OutputName, ::testing::ValuesIn(kSpellings),
                         [](const auto& info) { return std::string(info.param.onDisk); });

}  // namespace
}  // namespace keldran
