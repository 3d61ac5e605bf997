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

void writeWholeFile(const std::string& hostPath, std::string_view bytes) {
    std::string temporary;
    int fd = -1;
    if (int err = createTemporaryBeside(hostPath, temporary, fd); err != 0)
        raiseOutputFailure("create", err, hostPath);
    int err = writeAll(fd, bytes.data(), bytes.size());
    if (int closeErr = closeFile(fd); err == 0) err = closeErr;
    if (err != 0) {
        discardTemporary(temporary);
        raiseOutputFailure("write", err, hostPath);
    }
    if (int moveErr = moveIntoPlace(temporary, hostPath); moveErr != 0) {
        discardTemporary(temporary);
        raiseOutputFailure("create", moveErr, hostPath);
    }
}

}  // namespace keldran
