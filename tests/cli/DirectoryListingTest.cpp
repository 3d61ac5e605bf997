// A command names its data sets together: each directory is read once per
// command line, not once a data set. Read once a data set, a thousand data
// sets in one directory of three thousand files took ten times as long.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "support/CommandFixture.h"
#include "support/SysCallsGuard.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;
using batchtest::simpleHeader;
using batchtest::spreadCounts;
using batchtest::writeDataSet;
using test::TempDir;

constexpr int kDataSets = 9;

// The directories opened for listing while the table counts them.
std::mutex listedLock;
std::vector<std::string> listed;

DIR* countedOpendir(const char* path) {
    {
        std::lock_guard<std::mutex> hold(listedLock);
        listed.emplace_back(path);
    }
    return realSysCalls().opendir(path);
}

// Standard output is the command's answer, not the test's.
ssize_t outputDropped(int fd, const void* bytes, size_t count) {
    if (fd == STDOUT_FILENO) return static_cast<ssize_t>(count);
    return realSysCalls().write(fd, bytes, count);
}

int timesListed(const fs::path& directory) {
    const std::string withSlash = directory.string() + "/";
    int times = 0;
    for (const std::string& path : listed) times += path == directory.string() || path == withSlash;
    return times;
}

int runInProcess(const std::vector<std::string>& words) {
    std::vector<std::string> owned = {"keldran"};
    owned.insert(owned.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : owned) argv.push_back(word.data());
    argv.push_back(nullptr);
    return runCommandLine(static_cast<int>(owned.size()), argv.data());
}

TEST(DirectoryListing, EveryCommandOfManyDataSetsReadsEachDirectoryOnce) {
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::vector<std::string> headers;
    for (int i = 0; i < kDataSets; ++i) {
        const std::string base = "RUN" + std::to_string(i);
        writeDataSet(data, base, simpleHeader(1, 10, 200), spreadCounts(200, 7 + i),
                     spreadCounts(200, 70 + i));
        headers.push_back((data / (base + ".DM")).string());
    }
    struct Case {
        std::vector<std::string> options;
        bool writesOutputs;
        int status;  // spread counts show no glass transition: analyze says so, exit 1
    };
    const Case cases[] = {
        {{"info"}, false, 0},
        {{"info", "--json"}, false, 0},
        {{"analyze", "--json"}, false, 1},
        {{"analyze", "-j", "3"}, false, 1},
        {{"plot"}, false, 0},
        {{"plot", "-o", (dir / "all.svg").string()}, false, 0},
        {{"convert", "-q", "-o"}, true, 0},
        {{"export", "-q", "-o"}, true, 0},
        {{"export", "-q", "-j", "3", "-o"}, true, 0},
    };
    for (const Case& c : cases) {
        const fs::path out = dir / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        std::vector<std::string> words = c.options;
        if (c.writesOutputs) words.push_back(out.string());
        words.insert(words.end(), headers.begin(), headers.end());
        test::SysCallsGuard guard;
        listed.clear();
        guard.calls().opendir = countedOpendir;
        guard.calls().write = outputDropped;
        const int status = runInProcess(words);
        guard.restore();
        const std::string line = c.options.front() + " " + c.options.back();
        EXPECT_EQ(status, c.status) << line;
        EXPECT_EQ(timesListed(data), 1) << line;
        if (c.writesOutputs) {
            EXPECT_LE(timesListed(out), 1) << line;
            EXPECT_GE(batchtest::entriesOf(out).size(), static_cast<size_t>(kDataSets)) << line;
        }
    }
}

}  // namespace
}  // namespace keldran
