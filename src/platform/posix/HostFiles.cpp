#include "platform/HostFiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/SysCalls.h"

namespace keldran {

int openForReading(const std::string& hostPath, int& fd, uint64_t* size) {
    fd = -1;
    int f;
    do {
        f = sysCalls().open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
    } while (f < 0 && errno == EINTR);
    if (f < 0) return errno;
    struct stat info;
    if (sysCalls().fstat(f, &info) != 0) {
        int err = errno;
        sysCalls().close(f);
        return err;
    }
    if (!S_ISREG(info.st_mode)) {
        sysCalls().close(f);
        return S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    }
    // O_NONBLOCK, which kept a FIFO from holding the open, means nothing
    // to the reads of a regular file: it may stay.
    if (size) *size = static_cast<uint64_t>(info.st_size);
    fd = f;
    return 0;
}

int readAt(int fd, uint64_t offset, void* buffer, size_t count, size_t& got) {
    got = 0;
    auto* out = static_cast<char*>(buffer);
    while (got < count) {
        ssize_t n = sysCalls().pread(fd, out + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return 0;
}

int openStreamOutput(const std::string& hostPath, int& fd) {
    fd = -1;
    struct stat info;
    if (sysCalls().stat(hostPath.c_str(), &info) != 0) return errno == ENOENT ? ENOENT : EEXIST;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) return EEXIST;
    int f;
    do {
        f = sysCalls().open(hostPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    } while (f < 0 && errno == EINTR);
    if (f < 0) return errno == ENOENT ? ENOENT : errno;
    // What was looked at may have been swapped since: only a stream is kept.
    if (sysCalls().fstat(f, &info) != 0 || (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))) {
        sysCalls().close(f);
        return EEXIST;
    }
    int flags = fcntl(f, F_GETFL);
    if (flags >= 0) fcntl(f, F_SETFL, flags & ~O_NONBLOCK);
    fd = f;
    return 0;
}

int writeAll(int fd, const void* data, size_t count) {
    const auto* p = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t n = sysCalls().write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        p += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

int removeFile(const std::string& hostPath) {
    return sysCalls().unlink(hostPath.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

int createMemoryFile(int& fd) {
    fd = memfd_create("keldran-output", MFD_CLOEXEC);
    return fd < 0 ? errno : 0;
}

int closeFile(int fd) {
    if (fd < 0) return 0;
    // After close, EINTR leaves the descriptor closed on Linux: never retry.
    if (sysCalls().close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

FileFacts factsOf(const std::string& hostPath) {
    FileFacts facts;
    struct stat info;
    if (sysCalls().stat(hostPath.c_str(), &info) != 0) return facts;
    facts.exists = true;
    facts.isDirectory = S_ISDIR(info.st_mode);
    facts.size = static_cast<uint64_t>(info.st_size);
    facts.device = static_cast<uint64_t>(info.st_dev);
    facts.inode = static_cast<uint64_t>(info.st_ino);
    return facts;
}

}  // namespace keldran
