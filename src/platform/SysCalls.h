// Every system call of the program's file access goes through this table, so
// a test can make one fail (ENOSPC, EINTR, EIO) without touching the disk.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace keldran {

struct SysCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    int (*close)(int fd);
    int (*fstat)(int fd, struct stat* info);
    int (*stat)(const char* path, struct stat* info);
    int (*statvfs)(const char* path, struct statvfs* info);
    int (*rename)(const char* from, const char* to);
    int (*linkat)(int fromDirectory, const char* from, int toDirectory, const char* to, int flags);
    int (*unlink)(const char* path);
    DIR* (*opendir)(const char* path);
    char* (*getcwd)(char* buffer, size_t size);
};

// The table in use; tests replace entries and put them back.
SysCalls& sysCalls();
const SysCalls& realSysCalls();

}  // namespace keldran
