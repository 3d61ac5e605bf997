// Whole-file operations of the program on the host: open for reading (never
// creating), positioned reads with zero fill left to the caller, open a FIFO
// or device for output (new files: platform/TemporaryFile.h), write
// everything, close. Each gives a HostStatus or HostResult.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/HostResult.h"

namespace keldran {

struct ReadableFile {
    int fd = -1;
    uint64_t size = 0;  // in bytes, as opened
};

// Opens an existing regular file read-only. A directory gives EISDIR; a
// FIFO, device or socket gives ENXIO (and never blocks the open).
HostResult<ReadableFile> openForReading(const std::string& hostPath);

// Reads up to count bytes at offset: the bytes read, fewer than count only
// at the end.
HostResult<size_t> readAt(int fd, uint64_t offset, void* buffer, size_t count);

// Opens an existing FIFO or character device (links followed) for writing,
// never creating, emptying or waiting for a reader (ENXIO without one).
// Returns EISDIR for a directory, EEXIST for any other existing file, which
// it leaves untouched, and ENOENT when nothing is there.
HostResult<int> openStreamOutput(const std::string& hostPath);

// Writes every byte; a write that stores fewer bytes than asked is ENOSPC.
HostStatus writeAll(int fd, const void* data, size_t count);

// Done for a negative descriptor.
HostStatus closeFile(int fd);

// Removes the file (never a directory); done when it is gone.
HostStatus removeFile(const std::string& hostPath);

// A new file in memory, open for reading and writing, gone at its last
// close, by its descriptor: an output the caller reads back (readAt)
// instead of naming it. ENOSYS on a host without such files.
HostResult<int> createMemoryFile();

struct FileFacts {
    bool exists = false;
    bool isDirectory = false;
    uint64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
};
// Follows links; `exists` is false when the path names nothing.
FileFacts factsOf(const std::string& hostPath);

}  // namespace keldran
