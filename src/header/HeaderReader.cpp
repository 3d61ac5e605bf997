#include "header/HeaderReader.h"

#include <cerrno>
#include <optional>

#include "flow/Failure.h"
#include "platform/HostFiles.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

constexpr int kPathNotFound = 76;

// Never creates the file: a missing header is a failure, not an empty record.
int openHeaderFile(const std::string& headerFileName, std::string& hostPath) {
    const std::optional<std::string> path = hostPathFor(headerFileName);
    if (!path) raiseFailure(kPathNotFound, "no such drive: " + headerFileName);
    hostPath = *path;
    int fd = -1;
    const int err = openForReading(hostPath, fd);
    if (err != 0)
        raiseFailure(openFailureNumber(err, hostPath),
                     "cannot open header file " + hostPath + ": " + hostErrorText(err));
    return fd;
}

// Closes the header file when a step between open and close throws.
struct OpenFileGuard {
    int fd;
    ~OpenFileGuard() { closeFile(fd); }
};

void readRecord(int fd, const std::string& hostPath, uint8_t (&record)[kHeaderRecordSize]) {
    size_t got = 0;
    const int err = readAt(fd, 0, record, kHeaderRecordSize, got);
    if (err != 0)
        raiseFailure(failureNumberFor(err),
                     "cannot read header file " + hostPath + ": " + hostErrorText(err));
    // A short file reads as if padded with zero bytes.
    for (size_t i = got; i < kHeaderRecordSize; ++i) record[i] = 0;
}

}  // namespace

void readHeader(RunState& state, const std::string& headerFileName) {
    keyCheckPoint(state.console);
    std::string hostPath;
    OpenFileGuard file{openHeaderFile(headerFileName, hostPath)};
    clearScreen(state.console);
    uint8_t record[kHeaderRecordSize] = {};
    readRecord(file.fd, hostPath, record);
    decodeHeader(record, state.header);
    const int fd = file.fd;
    file.fd = -1;
    const int err = closeFile(fd);
    if (err != 0)
        raiseFailure(failureNumberFor(err),
                     "cannot close header file " + hostPath + ": " + hostErrorText(err));
}

}  // namespace keldran
