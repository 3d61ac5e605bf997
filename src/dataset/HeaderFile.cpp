/*
 * Reads the header record from the start of its file and decodes it. A HeaderFile owns the
 * descriptor until close() or its destructor, and readHeaderFile runs open, read, close and decode
 * in that order, so an error in closing also keeps the header from being returned.
 */
#include "dataset/HeaderFile.h"

#include "dataset/FileFailures.h"
#include "platform/HostFiles.h"

namespace keldran {

HeaderFile::HeaderFile(std::string hostPath) : hostPath_(std::move(hostPath)) {
    const HostResult<ReadableFile> opened = openForReading(hostPath_);
    if (const int err = opened.error(); err != 0)
        raiseFileFailure(FileStep::open, FileKind::header, err, hostPath_);
    fd_ = opened.value().fd;
}

HeaderFile::~HeaderFile() {
    (void)closeFile(fd_);  // read-only: nothing to lose
}

HeaderRecord HeaderFile::read() const {
    HeaderRecord record;
    const HostResult<size_t> got = readAt(fd_, 0, record.bytes, kHeaderRecordSize);
    if (const int err = got.error(); err != 0)
        raiseFileFailure(FileStep::read, FileKind::header, err, hostPath_);
    record.length = got.value();
    // A file of 100 bytes leaves bytes 100 to 255 zero, while length stays 100 and lets the caller
    // notice.
    for (size_t i = record.length; i < kHeaderRecordSize; ++i) record.bytes[i] = 0;
    return record;
}

void HeaderFile::close() {
    const int fd = fd_;
    // Cleared before closing: if the failure below is raised, the destructor must not close a
    // number that may already belong to another file.
    fd_ = -1;
    if (const int err = closeFile(fd).error(); err != 0)
        raiseFileFailure(FileStep::close, FileKind::header, err, hostPath_);
}

MeasurementHeader readHeaderFile(const std::string& hostPath, size_t* recordLength) {
    HeaderFile file(hostPath);
    const HeaderRecord record = file.read();
    file.close();
    MeasurementHeader header;
    decodeHeader(record.bytes, header);
    if (recordLength) *recordLength = record.length;
    return header;
}

}  // namespace keldran
