#include "cli/FileOutput.h"

#include <cerrno>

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

// Closes the written temporary and renames it onto finalPath; on a failure
// the temporary goes and the final name is left as it was.
void closeAndPlace(int fd, const std::string& temporary, const std::string& finalPath) {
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

// The unnamed file, written, onto a name that is taken: under a temporary
// name first, as a named temporary would have been.
void replaceWithUnnamed(int fd, const std::string& finalPath) {
    std::string temporary;
    if (int err = linkAsTemporary(fd, finalPath, temporary); err != 0) {
        closeFile(fd);
        raiseOutputFailure("create", err, finalPath);
    }
    closeAndPlace(fd, temporary, finalPath);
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
    closeAndPlace(fd, temporary, finalPath);
}

void writeThroughUnnamed(const std::string& finalPath, const std::function<void(int fd)>& write) {
    int fd = -1;
    if (createUnnamedBeside(finalPath, fd) != 0) {
        // No such files here, or a failure the named way reports as it should.
        writeThroughTemporary(finalPath, [&](int named, const std::string&) { write(named); });
        return;
    }
    try {
        write(fd);
    } catch (...) {
        closeFile(fd);  // nothing to remove: the file has no name
        throw;
    }
    const int err = linkIntoPlace(fd, finalPath);
    if (err == EEXIST) return replaceWithUnnamed(fd, finalPath);
    if (err != 0) {
        closeFile(fd);
        raiseOutputFailure("create", err, finalPath);
    }
    // The file needs its descriptor to be named, so a full disk that shows
    // only at the close is met after the name is given: the name, ours since
    // the link, goes again as a temporary's would.
    if (int closeErr = closeFile(fd); closeErr != 0) {
        discardTemporary(finalPath);
        raiseOutputFailure("write", closeErr, finalPath);
    }
}

void writeWholeFile(const std::string& hostPath, std::string_view bytes) {
    writeThroughUnnamed(hostPath, [&](int fd) {
        if (int err = writeAll(fd, bytes.data(), bytes.size()); err != 0)
            raiseOutputFailure("write", err, hostPath);
    });
}

}  // namespace keldran
