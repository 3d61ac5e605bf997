// The buffered output file of a conversion: the lines go through one
// buffer, so a sample costs number text, not system calls, and the memory
// used is the same whatever the number of samples.
#pragma once

#include <cstddef>
#include <string>

#include "dataset/ScratchArray.h"

namespace keldran {

inline constexpr std::size_t kOutputBufferBytes = 64 * 1024;  // at least
// The buffer of a conversion without a watcher: each write costs the file
// system a fixed share, so 512 KiB against 64 KiB saves about a quarter of a
// batch's time. The dialogue keeps 64 KiB, written out as the echo goes on.
inline constexpr std::size_t kUnwatchedOutputBytes = 512 * 1024;

// The output file and its buffer. Once a write has failed the buffer is
// dropped: the failure is reported once and nothing is written after it.
struct OutputWriter {
    int fd = -1;
    bool ownsFd = true;  // false when the caller lends the descriptor
    std::string hostPath;
    std::string temporaryPath;  // renamed onto hostPath once closed; empty when none
    ScratchArray<char> buffer;
    std::size_t used = 0;
    bool failed = false;
};

// Opens the output of the dialogue. A new file is written under a temporary
// name beside `hostPath` and put in place by placeOutput, so an existing file
// there (a link, a hard-linked file, an input file) is replaced, never
// written into. A FIFO or character device there is written into as it is.
// Raises the failure that fits the host's error (76 when the directory is gone).
void createOutputFile(OutputWriter& writer, const std::string& hostPath);

// Renames a closed temporary output onto its name; the temporary is removed
// when that fails. Returns 0 or the host error; nothing to do gives 0.
int placeOutput(OutputWriter& writer);

// Writes into a descriptor the caller owns (a temporary file, standard output).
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

// Writes out what is buffered and closes the file (unless lent); always ends
// closed. Returns 0 or the first host error; a write that failed before was
// reported then and gives 0 here. A second call does nothing and returns 0.
int finishOutput(OutputWriter& writer);

// The failure raised for a host error while writing the output file.
[[noreturn]] void raiseWriteFailure(const OutputWriter& writer, int err);

}  // namespace keldran
