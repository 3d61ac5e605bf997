// Whole-file operations of the program on the host: open for reading (never
// creating), positioned reads with zero fill left to the caller, open a FIFO
// or device for output (new files: platform/TemporaryFile.h), write
// everything, close. Each returns 0 or an errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace keldran {

// Opens an existing regular file read-only, and tells its size in bytes when
// asked. A directory gives EISDIR; a FIFO, device or socket gives ENXIO (and
// never blocks the open).
int openForReading(const std::string& hostPath, int& fd, uint64_t* size = nullptr);

// Reads up to count bytes at offset; got is less than count only at the end.
int readAt(int fd, uint64_t offset, void* buffer, size_t count, size_t& got);

// Opens an existing FIFO or character device (links followed) for writing,
// never creating, emptying or waiting for a reader (ENXIO without one).
// Returns EISDIR for a directory, EEXIST for any other existing file, which
// it leaves untouched, and ENOENT when nothing is there.
int openStreamOutput(const std::string& hostPath, int& fd);

// Writes every byte; a write that stores fewer bytes than asked is ENOSPC.
int writeAll(int fd, const void* data, size_t count);

int closeFile(int fd);

// Removes the file (never a directory); 0 when it is gone.
int removeFile(const std::string& hostPath);

// A new file in memory, open for reading and writing, gone at its last
// close: an output the caller reads back (readAt) instead of naming it.
// ENOSYS on a host without such files.
int createMemoryFile(int& fd);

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
