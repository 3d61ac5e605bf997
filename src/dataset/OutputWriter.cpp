/*
 * Collects output bytes in one buffer and writes them to the attached descriptor when room runs
 * out. attachOutput must come first; bytes then arrive by appendOutput, or are formatted in place
 * between reserveOutput and commitOutput. Both routes share the used count, and finishOutput
 * writes the remainder and detaches.
 */
#include "dataset/OutputWriter.h"

#include <cstring>

#include "dataset/FileFailures.h"
#include "platform/HostFiles.h"

namespace keldran {

namespace {

// After an error the buffer is dropped, so what reached the disk before it
// stays and nothing is tried again.
HostStatus writeBuffer(OutputWriter& writer) {
    if (writer.failed || writer.used == 0) return {};
    const HostStatus written = writeAll(writer.fd, writer.buffer.data(), writer.used);
    writer.used = 0;
    if (!written.ok()) writer.failed = true;
    return written;
}

}  // namespace

void raiseWriteFailure(const OutputWriter& writer, int err) {
    raiseFileFailure(FileStep::write, FileKind::output, err, writer.hostPath);
}

void attachOutput(OutputWriter& writer, int fd, const std::string& nameForDetails) {
    writer.fd = fd;
    writer.hostPath = nameForDetails;
    writer.buffer.ensureSize(kOutputBufferBytes);
    writer.used = 0;
    writer.failed = false;
}

// After the flush the room is the buffer's size at most, so count must not exceed that. The bytes
// count only once commitOutput gets the pointer past the last one.
char* reserveOutput(OutputWriter& writer, std::size_t count) {
    if (writer.buffer.size() - writer.used < count) flushOutput(writer);
    return writer.buffer.data() + writer.used;
}

void commitOutput(OutputWriter& writer, const char* end) {
    writer.used = static_cast<std::size_t>(end - writer.buffer.data());
}

void appendOutput(OutputWriter& writer, const char* bytes, std::size_t count) {
    while (count > 0) {
        // A buffer just filled waits for the next byte: with 65536 bytes and 65000 used, 1000 more
        // go in as 536, a flush, then 464.
        if (writer.used == writer.buffer.size()) flushOutput(writer);
        std::size_t room = writer.buffer.size() - writer.used;
        std::size_t take = count < room ? count : room;
        std::memcpy(writer.buffer.data() + writer.used, bytes, take);
        writer.used += take;
        bytes += take;
        count -= take;
    }
}

void flushOutput(OutputWriter& writer) {
    if (const HostStatus written = writeBuffer(writer); !written.ok())
        raiseWriteFailure(writer, written.error());
}

HostStatus finishOutput(OutputWriter& writer) {
    if (writer.fd < 0) {
        writer.buffer.release();
        return {};
    }
    const HostStatus written = writeBuffer(writer);
    // Sends a second call into the branch above.
    writer.fd = -1;
    writer.used = 0;
    writer.buffer.release();
    return written;
}

}  // namespace keldran
