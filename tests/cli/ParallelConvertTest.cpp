// Several workers give the very bytes and messages of one.
#include <gtest/gtest.h>

#include "support/CommandFixture.h"

namespace keldran {
namespace {

using batchtest::ProgramRun;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using batchtest::spreadCounts;
using batchtest::writeDataSet;
using test::TempDir;

// The same arguments run twice for each layout, without -j and with -j 4. Standard error is
// compared as one string, so a right message in the wrong place fails too.
TEST(ParallelConvert, FourWorkersWriteWhatOneWritesAndTellItInOrder) {
    TempDir dir;
    std::string names;
    for (int i = 0; i < 12; ++i) {
        const std::string base = "S" + std::to_string(i);
        // S5 gets 100 of its header's 3000 samples in the second channel, which puts a warning
        // among the messages; i % 2 + 1 alternates TMAmode 1 and 2.
        writeDataSet(dir.path(), base, simpleHeader(i % 2 + 1, 5, 3000), spreadCounts(3000, 10 + i),
                     spreadCounts(i == 5 ? 100 : 3000, 40 + i));
        names += " " + base;
        if (i == 3) names += " MISSING S0";  // a failure, and a second writer of S0.TMA
    }
    for (const char* layout : {"1", "2"}) {
        SCOPED_TRACE(layout);
        // Both into "out", so that the messages name the same files.
        std::filesystem::create_directories(dir / "out");
        const ProgramRun one =
            runKeldran(std::string("convert -l ") + layout + " -o out" + names, dir.path());
        // Moved away so that the second run starts with an empty out/: a file left there would
        // hide one the four workers did not write.
        std::filesystem::rename(dir / "out", dir / "one");
        std::filesystem::create_directories(dir / "out");
        const ProgramRun four =
            runKeldran(std::string("convert -j 4 -l ") + layout + " -o out" + names, dir.path());
        std::filesystem::rename(dir / "out", dir / "four");
        EXPECT_EQ(one.status, 1);
        EXPECT_EQ(four.status, 1);
        EXPECT_EQ(four.err, one.err);
        EXPECT_NE(one.err.find("MISSING.DM"), std::string::npos) << one.err;
        EXPECT_NE(one.err.find("warning: channel file S5.1"), std::string::npos) << one.err;
        EXPECT_NE(one.err.find("out/S0.TMA was already written"), std::string::npos) << one.err;
        const auto entries = batchtest::entriesOf(dir / "one");
        // Fourteen arguments, twelve files: MISSING gives none and the second S0 shares the first
        // one's name.
        EXPECT_EQ(entries.size(), 12u);
        EXPECT_EQ(batchtest::entriesOf(dir / "four"), entries);
        for (const std::string& name : entries)
            EXPECT_EQ(test::readFile(dir / "four" / name), test::readFile(dir / "one" / name))
                << name;
        // The next layout renames to these two names again, which fails while a directory with
        // files in it stands there.
        std::filesystem::remove_all(dir / "one");
        std::filesystem::remove_all(dir / "four");
    }
}

}  // namespace
}  // namespace keldran
