// The failures of named files: the reason told from what is on the disk
// (Windows reports a file in place of a directory as a path not found), and
// the number and the message every reader and writer of a file gives when
// the host refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dataset/ChannelFiles.h"
#include "dataset/FileFailures.h"
#include "dataset/HeaderFile.h"
#include "dataset/OutputFile.h"
#include "dataset/OutputWriter.h"
#include "ground/Failure.h"
#include "platform/SysCalls.h"
#include "support/SysCallsGuard.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

// The error number is handed in rather than produced by a failing call, so the same ENOENT gets
// three different reasons purely from what lies on the disk. With "afile.svg/sub/x.svg" the
// immediate parent does not exist, yet the answer is "not a directory", because an ancestor
// further up is a regular file.
TEST(FileFailures, TheReasonSaysWhichPartOfThePathIsWrong) {
    test::TempDir dir;
    // Must stay the only entry here: creating "missing" or "x.svg" would change what the ENOENT
    // rows are about.
    test::writeFile(dir / "afile.svg", "");
    const std::string base = dir.str() + "/";
    struct Case {
        int err;
        const char* path;
        const char* reason;
    };
    const Case kCases[] = {
        {ENOTDIR, "afile.svg/x.svg", "not a directory"},
        {ENOENT, "afile.svg/x.svg", "not a directory"},
        {ENOENT, "afile.svg/sub/x.svg", "not a directory"},
        {ENOENT, "missing/x.svg", "no such directory"},
        {ENOENT, "missing/sub/x.svg", "no such directory"},
        {ENOENT, "x.svg", "no such file or directory"},
        {EACCES, "x.svg", "permission denied"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(openFailureText(c.err, base + c.path), c.reason);
    }
}

// The host's calls made to fail with one error number.
template <int Err>
int refusedOpen(const char*, int, mode_t) {
    errno = Err;
    return -1;
}
// The error number is a template argument, so each instance is a plain function that carries its
// error without captured state.
template <int Err>
ssize_t refusedPread(int, void*, size_t, off_t) {
    errno = Err;
    return -1;
}
// Returns -1 and not a short count, so the caller meets an error and not a partial write.
template <int Err>
ssize_t refusedWrite(int, const void*, size_t) {
    errno = Err;
    return -1;
}
// The descriptor is closed, and the close reports the error, as NFS may.
template <int Err>
int failingClose(int fd) {
    // Goes to the real close directly, since the table's own entry points at this function while
    // the fault is in place.
    realSysCalls().close(fd);
    // Set after the real close, which could otherwise overwrite it.
    errno = Err;
    return -1;
}
template <int Err>
int refusedRename(const char*, const char*) {
    errno = Err;
    return -1;
}

// A refused open throws before the count is read; with a refused pread the open succeeds and the
// failure comes from the second step.
void readChannelFile(const std::string& path) {
    ChannelReader reader;
    openChannelFile(reader, path);
    readChannelCount(reader, 1);
}

// The flush pushes out whatever the writer still buffers, so a refused write surfaces here. The
// writer only borrows the descriptor, and being declared after the file it is destroyed first.
void writeThroughWriter(const std::string& path) {
    OutputFile file(path, EarlyEnd::leaveOldFile);
    OutputWriter writer;
    attachOutput(writer, file.fd(), path);
    appendOutput(writer, "line\r\n", 6);
    flushOutput(writer);
}

// Passing true takes the way that ends in a rename, even with no old file present; the rename case
// depends on it. The callback writes nothing.
void replaceOutput(const std::string& path) {
    writeOutputFile(path, true, [](int) {});
}

// Every step on a file, with the host refusing it: the failure number and
// the whole message, "cannot VERB WHAT PATH: REASON".
TEST(FileFailures, EveryFileStepNamesItsFileAndTheHostsReason) {
    struct Case {
        const char* name;
        const char* file;  // in the test's directory
        void (*fault)(SysCalls& calls);
        void (*step)(const std::string& path);
        FailureNumber number;
        const char* action;  // before the path
        // An owned copy, because strerror may reuse its buffer on a later call.
        std::string reason;
    };
    // Both lambdas capture nothing, which lets them convert to the plain function pointer in step.
    auto readHeader = [](const std::string& path) { (void)readHeaderFile(path); };
    auto writeWhole = [](const std::string& path) { writeWholeFile(path, "x"); };
    // Different errors may share a number: EACCES and EROFS give writeProtected, ENOSPC and EFBIG
    // give diskFull. A failed close is told as "close" for a header but as "write" for an output
    // file, and a refused rename as "create".
    const Case kCases[] = {
        {"header missing", "NONE.DM", [](SysCalls&) {}, readHeader, FailureNumber::fileNotFound,
         "open header file", "no such file or directory"},
        {"header refused", "A.DM", [](SysCalls& c) { c.open = refusedOpen<EACCES>; }, readHeader,
         FailureNumber::writeProtected, "open header file", "permission denied"},
        {"header unreadable", "A.DM", [](SysCalls& c) { c.pread = refusedPread<EIO>; }, readHeader,
         FailureNumber::diskMediaError, "read header file", std::strerror(EIO)},
        {"header close fails", "A.DM", [](SysCalls& c) { c.close = failingClose<EIO>; }, readHeader,
         FailureNumber::diskMediaError, "close header file", std::strerror(EIO)},
        {"channel refused", "A.0", [](SysCalls& c) { c.open = refusedOpen<EMFILE>; },
         readChannelFile, FailureNumber::tooManyFiles, "open channel file", std::strerror(EMFILE)},
        {"channel unreadable", "A.0", [](SysCalls& c) { c.pread = refusedPread<EIO>; },
         readChannelFile, FailureNumber::diskMediaError, "read channel file", std::strerror(EIO)},
        {"output on a read-only disk", "A.TMA", [](SysCalls& c) { c.open = refusedOpen<EROFS>; },
         writeWhole, FailureNumber::writeProtected, "create output file", "read-only file system"},
        {"output directory missing", "none/A.TMA", [](SysCalls&) {}, writeWhole,
         FailureNumber::pathNotFound, "create output file", "no such directory"},
        {"output disk full", "A.TMA", [](SysCalls& c) { c.write = refusedWrite<ENOSPC>; },
         writeWhole, FailureNumber::diskFull, "write output file", "disk full"},
        {"output close fails", "A.TMA", [](SysCalls& c) { c.close = failingClose<EIO>; },
         writeWhole, FailureNumber::diskMediaError, "write output file", std::strerror(EIO)},
        {"output rename refused", "A.TMA", [](SysCalls& c) { c.rename = refusedRename<EACCES>; },
         replaceOutput, FailureNumber::writeProtected, "create output file", "permission denied"},
        {"buffered write fails", "A.TMA", [](SysCalls& c) { c.write = refusedWrite<EFBIG>; },
         writeThroughWriter, FailureNumber::diskFull, "write output file", "file too large"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // Long enough for the header to be read through, so the failing close is reached.
        test::writeFile(dir / "A.DM", std::string(256, '\0'));
        test::writeFile(dir / "A.0", "\x01\x00");
        const std::string path = (dir / c.file).string();
        // Installed after the files are written, so the set-up runs on the real calls, and
        // declared after dir, so it goes out of scope first.
        test::SysCallsGuard guard;
        c.fault(guard.calls());
        try {
            c.step(path);
            // Records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "no failure";
        } catch (const Failure& f) {
            EXPECT_EQ(numberOf(f.number), numberOf(c.number));
            // The path appears in full, as in "cannot write output file DIR/A.TMA: disk full",
            // where DIR is the temporary directory.
            EXPECT_EQ(f.detail, "cannot " + std::string(c.action) + " " + path + ": " + c.reason);
        }
    }
}

}  // namespace
}  // namespace keldran
