#include "cli/FileOutput.h"

#include "dataset/FileFailures.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/HostFiles.h"
#include "platform/TemporaryFile.h"

namespace keldran {

namespace {

[[noreturn]] void raiseOutputFailure(const char* step, int err, const std::string& path) {
    raiseFailure(failureNumberForHostError(err), std::string("cannot ") + step + " output file " +
                                                     path + ": " + openFailureText(err, path));
}

}  // namespace

void writeThroughTemporary(
    const std::string& finalPath,
    const std::function<void(int fd, const std::string& temporaryPath)>& write) {
    std::string temporary;
    int fd = -1;
    if (int err = createTemporaryBeside(finalPath, temporary, fd); err != 0)
        raiseOutputFailure("create", err, finalPath);
    try {
        write(fd, temporary);
    } catch (...) {
        closeFile(fd);
        discardTemporary(temporary);
        throw;
    }
    // A full disk may show only when the file is closed.
    if (int err = closeFile(fd); err != 0) {
        discardTemporary(temporary);
        raiseOutputFailure("write", err, finalPath);
    }
    if (int err = moveIntoPlace(temporary, finalPath); err != 0) {
        discardTemporary(temporary);
        raiseOutputFailure("create", err, finalPath);
    }
}

void writeWholeFile(const std::string& hostPath, std::string_view bytes) {
    writeThroughTemporary(hostPath, [&](int fd, const std::string&) {
        if (int err = writeAll(fd, bytes.data(), bytes.size()); err != 0)
            raiseOutputFailure("write", err, hostPath);
    });
}

}  // namespace keldran
