/*
 * Opens, reads, writes, removes and describes files by descriptor or host path, turning failures
 * into errno values. openForReading accepts only regular files and openStreamOutput only FIFOs and
 * character devices; the type is checked on the open descriptor, so the answer holds for the file
 * actually opened. readAt and writeAll repeat short or interrupted transfers. A descriptor handed
 * out belongs to the caller, who ends it with closeFile.
 */
#include "platform/HostFiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/SysCalls.h"

namespace keldran {

HostResult<ReadableFile> openForReading(const std::string& hostPath) {
    int f;
    do {
        f = sysCalls().open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
    } while (f < 0 && errno == EINTR);
    if (f < 0) return HostStatus(errno);
    struct stat info;
    if (sysCalls().fstat(f, &info) != 0) {
        // close may change errno, so the reason is saved first.
        int err = errno;
        sysCalls().close(f);
        return HostStatus(err);
    }
    if (!S_ISREG(info.st_mode)) {
        sysCalls().close(f);
        return HostStatus(S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
    }
    // O_NONBLOCK, which kept a FIFO from holding the open, means nothing
    // to the reads of a regular file: it may stay.
    return ReadableFile{f, static_cast<uint64_t>(info.st_size)};
}

// A count below the one asked for means end of file, not failure: 100 bytes at offset 950 of a
// 1000-byte file give 50, then a read of 0 ends the loop. The file position is not moved.
HostResult<size_t> readAt(int fd, uint64_t offset, void* buffer, size_t count) {
    size_t got = 0;
    auto* out = static_cast<char*>(buffer);
    while (got < count) {
        ssize_t n = sysCalls().pread(fd, out + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return HostStatus(errno);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

HostResult<int> openStreamOutput(const std::string& hostPath) {
    struct stat info;
    // ENOENT tells the caller that the name is free; other failures count as taken.
    if (sysCalls().stat(hostPath.c_str(), &info) != 0)
        return HostStatus(errno == ENOENT ? ENOENT : EEXIST);
    if (S_ISDIR(info.st_mode)) return HostStatus(EISDIR);
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) return HostStatus(EEXIST);
    int f;
    do {
        // With O_NONBLOCK, a FIFO that has no reader fails at once with ENXIO instead of holding
        // the open.
        f = sysCalls().open(hostPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    } while (f < 0 && errno == EINTR);
    if (f < 0) return HostStatus(errno);
    // What was looked at may have been swapped since: only a stream is kept.
    if (sysCalls().fstat(f, &info) != 0 || (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))) {
        sysCalls().close(f);
        return HostStatus(EEXIST);
    }
    // Blocking is put back so that a full pipe makes writeAll wait; otherwise it would return
    // EAGAIN as an error.
    int flags = fcntl(f, F_GETFL);
    if (flags >= 0) fcntl(f, F_SETFL, flags & ~O_NONBLOCK);
    return f;
}

HostStatus writeAll(int fd, const void* data, size_t count) {
    const auto* p = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t n = sysCalls().write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return HostStatus(errno);
        }
        // A write that takes nothing would repeat forever, so it is reported as a full disk.
        if (n == 0) return HostStatus(ENOSPC);
        p += n;
        count -= static_cast<size_t>(n);
    }
    return {};
}

HostStatus removeFile(const std::string& hostPath) {
    // A file already gone counts as removed.
    if (sysCalls().unlink(hostPath.c_str()) == 0 || errno == ENOENT) return {};
    return HostStatus(errno);
}

HostResult<int> createMemoryFile() {
    const int fd = memfd_create("keldran-output", MFD_CLOEXEC);
    if (fd < 0) return HostStatus(errno);
    return fd;
}

HostStatus closeFile(int fd) {
    if (fd < 0) return {};
    // After close, EINTR leaves the descriptor closed on Linux: never retry.
    if (sysCalls().close(fd) != 0 && errno != EINTR) return HostStatus(errno);
    return {};
}

FileFacts factsOf(const std::string& hostPath) {
    FileFacts facts;
    struct stat info;
    // stat follows links, so the facts, device and inode included, are those of the target.
    if (sysCalls().stat(hostPath.c_str(), &info) != 0) return facts;
    facts.exists = true;
    facts.isDirectory = S_ISDIR(info.st_mode);
    facts.size = static_cast<uint64_t>(info.st_size);
    facts.device = static_cast<uint64_t>(info.st_dev);
    facts.inode = static_cast<uint64_t>(info.st_ino);
    return facts;
}

}  // namespace keldran
