/*
 * Keeps a table of system calls that callers may change entry by entry, and a constant copy of the
 * real ones to restore it from.
 */
#include "platform/SysCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace keldran {

namespace {
// open is variadic, so its own address does not fit a pointer type with a fixed mode parameter.
int openCall(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int statCall(const char* path, struct stat* info) {
    return ::stat(path, info);
}
int fstatCall(int fd, struct stat* info) {
    return ::fstat(fd, info);
}
int statvfsCall(const char* path, struct statvfs* info) {
    return ::statvfs(path, info);
}

const SysCalls kReal{openCall,    ::read,   ::pread,  ::write,  ::close,   fstatCall, statCall,
                     statvfsCall, ::rename, ::linkat, ::unlink, ::opendir, ::getcwd};
SysCalls current = kReal;
}  // namespace

SysCalls& sysCalls() {
    return current;
}
const SysCalls& realSysCalls() {
    return kReal;
}

}  // namespace keldran
