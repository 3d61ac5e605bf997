// A whole output file written without a name until it is complete: what is
// left on the disk, and what is told, when each step of it fails or the
// file system cannot make such files.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/FileOutput.h"
#include "ground/Failure.h"
#include "platform/SysCalls.h"
#include "support/CommandFixture.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

namespace fs = std::filesystem;
using batchtest::entriesOf;
using test::readFile;
using test::TempDir;

// What the calls below saw; reset by each case.
struct Seen {
    int namedCreates = 0;  // opens of a temporary name
    int unnamedCreates = 0;
    int linkFailures = 0;  // failures still to give (with linkError)
    int linkError = 0;
    bool refuseEmptyPath = false;
    int closeError = 0;
    bool refuseUnnamed = false;
};
Seen seen;

int countingOpen(const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        ++seen.unnamedCreates;
        if (seen.refuseUnnamed) {
            errno = EOPNOTSUPP;
            return -1;
        }
    } else if (std::string(path).find("/.keldran-") != std::string::npos) {
        ++seen.namedCreates;
    }
    return realSysCalls().open(path, flags, mode);
}

int failingLinkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
    if (seen.refuseEmptyPath && (flags & AT_EMPTY_PATH)) {
        errno = ENOENT;  // what a kernel says to a caller without the capability
        return -1;
    }
    if (seen.linkFailures > 0) {
        --seen.linkFailures;
        errno = seen.linkError;
        return -1;
    }
    return realSysCalls().linkat(fromDirectory, from, toDirectory, to, flags);
}

int failingClose(int fd) {
    const int result = realSysCalls().close(fd);
    if (seen.closeError == 0) return result;
    errno = seen.closeError;
    return -1;
}

class FileOutputSysCalls {
  public:
    FileOutputSysCalls() {
        seen = {};
        sysCalls().open = countingOpen;
        sysCalls().linkat = failingLinkat;
        sysCalls().close = failingClose;
    }
    ~FileOutputSysCalls() { sysCalls() = realSysCalls(); }
};

struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> setUp;  // the seen flags, files already there
    std::string failure;   // "step: error" of the Failure's detail; empty: none
    std::string contents;  // of OUT.TMA afterwards; empty: no file
    int namedCreates;
};

TEST(WriteWholeFile, UnnamedUntilWholeOrTheNamedWayWhereThatCannotBe) {
    const std::string kNew = "the new file";
    const Case cases[] = {
        {"a new file", [](const fs::path&) {}, "", kNew, 0},
        {"replacing a file: through a named temporary",
         [](const fs::path& d) { test::writeFile(d / "OUT.TMA", "old"); }, "", kNew, 0},
        {"linked through /proc without the capability",
         [](const fs::path&) { seen.refuseEmptyPath = true; }, "", kNew, 0},
        {"no unnamed files on this file system", [](const fs::path&) { seen.refuseUnnamed = true; },
         "", kNew, 1},
        {"the name cannot be given",
         [](const fs::path&) {
             seen.linkFailures = 1;
             seen.linkError = ENOSPC;
         },
         "create: disk full", "", 0},
        {"a full disk shown at the close: the name goes again",
         [](const fs::path&) { seen.closeError = EIO; }, "write: Input/output error", "", 0},
        {"a full disk at the close of a replacement: the old file stays",
         [](const fs::path& d) {
             test::writeFile(d / "OUT.TMA", "old");
             seen.closeError = EIO;
         },
         "write: Input/output error", "old", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FileOutputSysCalls calls;
        c.setUp(dir.path());
        const std::string path = (dir / "OUT.TMA").string();
        std::string detail;
        try {
            writeWholeFile(path, kNew);
        } catch (const Failure& failure) {
            detail = failure.detail;
        }
        sysCalls() = realSysCalls();
        const auto colon = c.failure.find(':');
        EXPECT_EQ(detail, c.failure.empty() ? ""
                                            : "cannot " + c.failure.substr(0, colon) +
                                                  " output file " + path + c.failure.substr(colon));
        if (c.contents.empty()) {
            EXPECT_TRUE(entriesOf(dir.path()).empty());
        } else {
            EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"OUT.TMA"});
            EXPECT_EQ(readFile(dir / "OUT.TMA"), c.contents);
        }
        EXPECT_EQ(seen.namedCreates, c.namedCreates);
        EXPECT_GE(seen.unnamedCreates, 1);
    }
}

}  // namespace
}  // namespace keldran
