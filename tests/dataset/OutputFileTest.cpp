// The one way an output file comes into place: what is left on the disk, and
// what is told, when each step fails, when the file system cannot make files
// without names, and when the writing ends early under either rule.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dataset/OutputFile.h"
#include "ground/Failure.h"
#include "platform/HostFiles.h"
#include "platform/SysCalls.h"
#include "support/CommandFixture.h"
#include "support/SysCallsGuard.h"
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
    int renameError = 0;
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

int failingRename(const char* from, const char* to) {
    if (seen.renameError == 0) return realSysCalls().rename(from, to);
    errno = seen.renameError;
    return -1;
}

// The calls above in the table, `seen` cleared.
struct FileOutputSysCalls : test::SysCallsGuard {
    FileOutputSysCalls() {
        seen = {};
        calls().open = countingOpen;
        calls().linkat = failingLinkat;
        calls().close = failingClose;
        calls().rename = failingRename;
    }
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
        calls.restore();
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

// What an ending before the file is placed leaves, by the caller's rule: the
// commands leave the old file (or nothing), the dialogue what was written.
struct EarlyEndCase {
    const char* name;
    EarlyEnd rule;
    bool oldFile;      // OUT.TMA holds "old" before
    int closeError;    // given by the close
    int renameError;   // given by the rename onto OUT.TMA
    bool finished;     // ended through finish(), else by the destructor alone
    const char* left;  // OUT.TMA afterwards; nullptr: none
    OutputFile::Ending ending;
};

TEST(OutputFile, AnEarlyEndLeavesWhatTheCallersRuleSays) {
    const EarlyEndCase cases[] = {
        {"commands, interrupted over an old file",
         EarlyEnd::leaveOldFile,
         true,
         0,
         0,
         false,
         "old",
         {}},
        {"commands, interrupted with no file there",
         EarlyEnd::leaveOldFile,
         false,
         0,
         0,
         false,
         nullptr,
         {}},
        {"commands, full disk at the close",
         EarlyEnd::leaveOldFile,
         true,
         ENOSPC,
         0,
         true,
         "old",
         {HostStatus(ENOSPC), {}}},
        {"commands, the rename refused",
         EarlyEnd::leaveOldFile,
         true,
         0,
         EACCES,
         true,
         "old",
         {{}, HostStatus(EACCES)}},
        {"dialogue, interrupted over an old file",
         EarlyEnd::keepWritten,
         true,
         0,
         0,
         false,
         "part",
         {}},
        {"dialogue, interrupted with no file there",
         EarlyEnd::keepWritten,
         false,
         0,
         0,
         false,
         "part",
         {}},
        {"dialogue, full disk at the close",
         EarlyEnd::keepWritten,
         true,
         ENOSPC,
         0,
         true,
         "part",
         {HostStatus(ENOSPC), {}}},
        {"dialogue, the rename refused",
         EarlyEnd::keepWritten,
         true,
         0,
         EACCES,
         true,
         "old",
         {{}, HostStatus(EACCES)}},
    };
    for (const EarlyEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.oldFile) test::writeFile(dir / "OUT.TMA", "old");
        OutputFile::Ending ending;
        {
            FileOutputSysCalls calls;
            OutputFile output((dir / "OUT.TMA").string(), c.rule, c.oldFile);
            ASSERT_TRUE(writeAll(output.fd(), "part", 4).ok());
            seen.closeError = c.closeError;
            seen.renameError = c.renameError;
            if (c.finished) ending = output.finish();
        }
        EXPECT_EQ(ending.close.error(), c.ending.close.error());
        EXPECT_EQ(ending.place.error(), c.ending.place.error());
        if (c.left == nullptr) {
            EXPECT_TRUE(entriesOf(dir.path()).empty());
        } else {
            EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"OUT.TMA"});
            EXPECT_EQ(readFile(dir / "OUT.TMA"), c.left);
        }
    }
}

// A link at the final name is replaced by the new file under either rule;
// what it leads to stays as it was.
TEST(OutputFile, ALinkAtTheNameIsReplacedNotWrittenThrough) {
    for (const EarlyEnd rule : {EarlyEnd::leaveOldFile, EarlyEnd::keepWritten}) {
        for (const bool symbolic : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (rule == EarlyEnd::keepWritten ? "dialogue" : "commands")
                         << (symbolic ? ", symbolic link" : ", hard link"));
            TempDir dir;
            test::writeFile(dir / "TARGET", "kept");
            if (symbolic)
                fs::create_symlink("TARGET", dir / "OUT.TMA");
            else
                fs::create_hard_link(dir / "TARGET", dir / "OUT.TMA");
            OutputFile output((dir / "OUT.TMA").string(), rule, true);
            ASSERT_TRUE(writeAll(output.fd(), "new", 3).ok());
            output.place();
            EXPECT_EQ(readFile(dir / "TARGET"), "kept");
            EXPECT_FALSE(fs::is_symlink(dir / "OUT.TMA"));
            EXPECT_EQ(readFile(dir / "OUT.TMA"), "new");
            EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"OUT.TMA", "TARGET"}));
        }
    }
}

}  // namespace
}  // namespace keldran
