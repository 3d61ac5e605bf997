// The Windows build against this one: keldran.exe of the mingw cross build,
// run under wine, writes the same .TMA bytes and the same --info text for the
// example and the fixtures' data sets, in both layouts. Skipped when there is
// no cross-built program (make windows) or no wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/BatchFixture.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using batchtest::quoted;
using batchtest::simpleHeader;
using batchtest::spreadCounts;
using batchtest::writeDataSet;
using test::readFile;
using test::runCommand;
using test::TempDir;

namespace fs = std::filesystem;

// Every kind of data set the Linux tests convert: the example, both ends of
// every template, the 16-bit counter's last sample, channel files shorter
// than the header says, no mode, one sample.
const std::vector<std::string> kDataSets = {"SAMPLE", "LIMITS", "FULL", "SHORT", "NOMODE", "ONE"};

void writeDataSets(const fs::path& dir) {
    for (const char* ext : {".DM", ".0", ".1"})
        fs::copy_file(fs::path(KELDRAN_SOURCE_DIR) / "examples" / (std::string("SAMPLE") + ext),
                      dir / (std::string("SAMPLE") + ext));
    writeDataSet(dir, "LIMITS", simpleHeader(2, 32767, 400), spreadCounts(400, 1),
                 spreadCounts(400, 2));
    writeDataSet(dir, "FULL", simpleHeader(1, 1, 32767), spreadCounts(32767, 3),
                 spreadCounts(32767, 4));
    writeDataSet(dir, "SHORT", simpleHeader(2, 7, 50), spreadCounts(20, 5), spreadCounts(20, 6));
    test::writeFile(dir / "SHORT.1", readFile(dir / "SHORT.1") + "\x05");
    writeDataSet(dir, "NOMODE", simpleHeader(0, 5, 3), {100, -1, 32767}, {1000, 0, -32768});
    writeDataSet(dir, "ONE", simpleHeader(1, 10, 1), {3413}, {1234});
}

bool haveWindowsBuild() {
    return fs::exists(KELDRAN_WINDOWS_BINARY) && runCommand("command -v wine >/dev/null") == 0;
}

std::string names() {
    std::string list;
    for (const std::string& name : kDataSets) list += " " + name + ".DM";
    return list;
}

// Runs `program` with `arguments` in `dir`; its standard output goes to `out`.
int run(const std::string& program, const std::string& arguments, const fs::path& dir,
        const fs::path& out) {
    return runCommand("cd " + quoted(dir.string()) + " && " + program + " " + arguments + " >" +
                      quoted(out.string()) + " 2>/dev/null </dev/null");
}

std::string wine() {
    return "WINEDEBUG=-all WINEPREFIX=" + quoted(KELDRAN_WINEPREFIX) + " wine " +
           quoted(KELDRAN_WINDOWS_BINARY);
}

TEST(WindowsBuild, convertsEveryDataSetToTheLinuxBuildsBytesInBothLayouts) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    writeDataSets(dir.path());
    for (int layout : {1, 2}) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        const std::string linuxDir = "linux" + std::to_string(layout);
        const std::string windowsDir = "windows" + std::to_string(layout);
        fs::create_directory(dir / linuxDir);
        fs::create_directory(dir / windowsDir);
        const std::string options = "-q -l " + std::to_string(layout) + " -o ";
        ASSERT_EQ(run(quoted(KELDRAN_BINARY), options + linuxDir + names(), dir.path(), dir / "l"),
                  0);
        ASSERT_EQ(run(wine(), options + windowsDir + names(), dir.path(), dir / "w"), 0);
        for (const std::string& name : kDataSets) {
            const std::string expected = readFile(dir / linuxDir / (name + ".TMA"));
            const std::string written = readFile(dir / windowsDir / (name + ".TMA"));
            EXPECT_FALSE(expected.empty()) << name;
            EXPECT_EQ(written.size(), expected.size()) << name;
            EXPECT_TRUE(written == expected) << name << ".TMA differs";
        }
        EXPECT_EQ(batchtest::entriesOf(dir / windowsDir).size(),
                  kDataSets.size());  // no temporaries
    }
}

TEST(WindowsBuild, infoAndStandardOutputGiveTheSameBytes) {
    if (!haveWindowsBuild()) GTEST_SKIP() << "no " << KELDRAN_WINDOWS_BINARY << " or no wine";
    TempDir dir;
    writeDataSets(dir.path());
    run(quoted(KELDRAN_BINARY), "--info" + names(), dir.path(), dir / "linux.txt");
    run(wine(), "--info" + names(), dir.path(), dir / "windows.txt");
    EXPECT_EQ(readFile(dir / "windows.txt"), readFile(dir / "linux.txt"));
    run(quoted(KELDRAN_BINARY), "-l 2 -o - SAMPLE", dir.path(), dir / "linux.tma");
    // The Windows program takes "\" and the drive of wine's root (Z:) in its names.
    const std::string windowsName = "Z:" + dir.path().string() + "/sample.dm";
    std::string backslashed = windowsName;
    for (char& ch : backslashed)
        if (ch == '/') ch = '\\';
    run(wine(), "-l 2 -o - " + batchtest::quoted(backslashed), dir.path(), dir / "windows.tma");
    const std::string expected = readFile(dir / "linux.tma");
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(readFile(dir / "windows.tma") == expected) << "standard output differs";
}

}  // namespace
}  // namespace keldran
