// The command line's care with the files around it: temporary names that
// fit any legal output name, and no file of another process ever touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "batch/BatchFixture.h"
#include "platform/SysCalls.h"
#include "platform/TemporaryFile.h"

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

// Another process holds the first temporary name tried; a signal that comes
// while the name is tried must not remove that process's file.
std::string takenName;
int openTakenBySomeoneElse(const char* path, int flags, mode_t mode) {
    if (takenName.empty() && std::string(path).find("/.keldran-") != std::string::npos) {
        takenName = path;
        test::writeFile(takenName, "another process's file");
        removeRememberedTemporary();  // what a signal's handler does at this moment
        errno = EEXIST;
        return -1;
    }
    return realSysCalls().open(path, flags, mode);
}

TEST(BatchSafety, ATemporaryNameTakenByAnotherProcessIsNeverRemoved) {
    TempDir dir;
    takenName.clear();
    sysCalls().open = openTakenBySomeoneElse;
    std::string temporary;
    int fd = -1;
    const int err = createTemporaryBeside((dir / "OUT.TMA").string(), temporary, fd);
    sysCalls() = realSysCalls();
    ASSERT_EQ(err, 0);
    EXPECT_NE(temporary, takenName);
    EXPECT_EQ(readFile(takenName), "another process's file");
    ::close(fd);
    // Once the file is ours, the handler's removal does reach it.
    removeRememberedTemporary();
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(takenName));
}

}  // namespace
}  // namespace keldran
