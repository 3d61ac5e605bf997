// The buffered output file of a conversion: the lines go through one
// buffer, so a sample costs number text, not system calls, and the memory
// used is the same whatever the number of samples.
#pragma once

#include <cstddef>
#include <string>

#include "dataset/ScratchArray.h"
#include "platform/HostResult.h"

namespace keldran {

inline constexpr std::size_t kOutputBufferBytes = 64 * 1024;  // at least
// The buffer of a conversion without a watcher: each write costs the file
// system a fixed share, so 512 KiB against 64 KiB saves about a quarter of a
// batch's time. The dialogue keeps 64 KiB, written out as the echo goes on.
inline constexpr std::size_t kUnwatchedOutputBytes = 512 * 1024;

// The buffer over an output's descriptor, which the caller owns (an
// OutputFile, standard output, a file in memory). Once a write has failed the
// buffer is dropped: the failure is reported once and nothing is written after it.
struct OutputWriter {
    int fd = -1;
    std::string hostPath;
    ScratchArray<char> buffer;
    std::size_t used = 0;
    bool failed = false;
};

// Writes into `fd`, named in failures as `nameForDetails`.
void attachOutput(OutputWriter& writer, int fd, const std::string& nameForDetails);

// Room for at least `count` bytes at the end of the buffer, writing the buffer
// out first when it is short of it; raises on a failed write.
char* reserveOutput(OutputWriter& writer, std::size_t count);
void commitOutput(OutputWriter& writer, const char* end);
// The end of the buffer: bytes from reserveOutput's pointer up to here are free.
inline char* outputEnd(OutputWriter& writer) {
    return writer.buffer.data() + writer.buffer.size();
}

void appendOutput(OutputWriter& writer, const char* bytes, std::size_t count);

// Writes out what is buffered; raises on a failed write.
void flushOutput(OutputWriter& writer);

// Writes out what is buffered and lets the descriptor go (its owner closes
// it). A write that failed before was reported then and gives done here. A
// second call does nothing.
HostStatus finishOutput(OutputWriter& writer);

// The failure raised for a host error while writing the output file.
[[noreturn]] void raiseWriteFailure(const OutputWriter& writer, int err);

}  // namespace keldran
