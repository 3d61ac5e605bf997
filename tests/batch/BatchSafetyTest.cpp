// The command line's care with the files around it: temporary names that
// fit any legal output name, and no file of another process ever touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "batch/BatchFixture.h"

namespace keldran {
namespace {

using batchtest::entriesOf;
using batchtest::ProgramRun;
using batchtest::runKeldran;
using batchtest::simpleHeader;
using batchtest::writeDataSet;
using test::readFile;
using test::TempDir;

namespace fs = std::filesystem;

TEST(BatchSafety, LongestBaseNamesConvertThroughTheirTemporary) {
    // NAME.TMA of a 251-byte base name is 255 bytes, the longest name allowed.
    for (size_t length : {240u, 251u}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const std::string base(length, 'n');
        writeDataSet(dir.path(), base, simpleHeader(2, 5, 2), {1, 2}, {3, 4});
        const ProgramRun run = runKeldran("-l 2 " + base, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(readFile(dir / (base + ".TMA")), ".08\t.006\r\n.16\t.008\r\n");
        EXPECT_EQ(entriesOf(dir.path()).size(), 4u) << "no temporary is left";
    }
}

}  // namespace
}  // namespace keldran
