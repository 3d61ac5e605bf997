#include "dataset/OutputFile.h"

#include <cerrno>
#include <utility>

#include "dataset/FileFailures.h"
#include "platform/HostFiles.h"
#include "platform/TemporaryFile.h"

namespace keldran {

OutputFile::OutputFile(std::string finalPath, EarlyEnd rule, bool replacing)
    : finalPath_(std::move(finalPath)), rule_(rule) {
    if (rule_ == EarlyEnd::keepWritten)
        openKeepingWritten();
    else
        openLeavingOldFile(replacing);
}

void OutputFile::openLeavingOldFile(bool replacing) {
    // No such files here, or a failure the named way reports as it should.
    if (!replacing) {
        if (const HostResult<int> unnamed = createUnnamedBeside(finalPath_); unnamed.ok()) {
            fd_ = unnamed.value();
            unnamed_ = true;
            return;
        }
    }
    openTemporary();
}

void OutputFile::openKeepingWritten() {
    const HostResult<int> stream = openStreamOutput(finalPath_);
    if (stream.ok()) {
        fd_ = stream.value();
        return;
    }
    if (stream.error() != ENOENT && stream.error() != EEXIST)
        raiseFileFailure(FileStep::create, FileKind::output, stream.error(), finalPath_);
    openTemporary();
}

void OutputFile::openTemporary() {
    HostResult<NamedTemporary> temporary = createTemporaryBeside(finalPath_);
    if (!temporary.ok())
        raiseFileFailure(FileStep::create, FileKind::output, temporary.error(), finalPath_);
    fd_ = temporary.value().fd;
    temporaryPath_ = std::move(temporary).value().path;
}

OutputFile::~OutputFile() {
    if (fd_ < 0) return;
    if (rule_ == EarlyEnd::keepWritten) {
        finish();
        return;
    }
    (void)closeFile(fd_);  // an unnamed file goes with its descriptor
    if (!temporaryPath_.empty()) discardTemporary(temporaryPath_);
}

// Gives the written unnamed file its name: a name that is taken is replaced
// through a temporary name, as a named temporary would have been. A failed
// naming closes the file.
HostStatus OutputFile::nameUnnamed() {
    const HostStatus linked = linkIntoPlace(fd_, finalPath_);
    if (linked.error() == EEXIST) {
        HostResult<std::string> temporary = linkAsTemporary(fd_, finalPath_);
        if (!temporary.ok()) {
            (void)closeFile(fd_);
            return temporary.status();
        }
        temporaryPath_ = std::move(temporary).value();
        return {};
    }
    if (!linked.ok()) (void)closeFile(fd_);
    return linked;
}

OutputFile::Ending OutputFile::finish() noexcept {
    Ending ending;
    if (fd_ < 0) return ending;
    if (unnamed_) {
        unnamed_ = false;
        if (!(ending.place = nameUnnamed()).ok()) {
            fd_ = -1;
            return ending;
        }
        if (temporaryPath_.empty()) {
            // The file needs its descriptor to be named, so a full disk that
            // shows only at the close is met after the name is given: the
            // name, ours since the link, goes again as a temporary's would.
            ending.close = closeFile(fd_);
            fd_ = -1;
            if (!ending.close.ok()) discardTemporary(finalPath_);
            return ending;
        }
    }
    ending.close = closeFile(fd_);
    fd_ = -1;
    if (temporaryPath_.empty()) return ending;
    const std::string temporary = std::exchange(temporaryPath_, {});
    if (!ending.close.ok() && rule_ == EarlyEnd::leaveOldFile) {
        discardTemporary(temporary);
        return ending;
    }
    ending.place = moveIntoPlace(temporary, finalPath_);
    if (!ending.place.ok()) discardTemporary(temporary);
    return ending;
}

void OutputFile::place() {
    const Ending ending = finish();
    if (!ending.close.ok())
        raiseFileFailure(FileStep::write, FileKind::output, ending.close.error(), finalPath_);
    if (!ending.place.ok())
        raiseFileFailure(FileStep::create, FileKind::output, ending.place.error(), finalPath_);
}

void writeOutputFile(const std::string& finalPath, bool replacing,
                     const std::function<void(int fd)>& write) {
    OutputFile output(finalPath, EarlyEnd::leaveOldFile, replacing);
    write(output.fd());
    output.place();
}

void writeWholeFile(const std::string& hostPath, std::string_view bytes) {
    writeOutputFile(hostPath, false, [&](int fd) {
        if (const int err = writeAll(fd, bytes.data(), bytes.size()).error(); err != 0)
            raiseFileFailure(FileStep::write, FileKind::output, err, hostPath);
    });
}

}  // namespace keldran
