// Files through the Windows API with wide paths. The program's descriptors
// are the C runtime's, each owning one HANDLE, so standard output is
// descriptor 1 here too.
#include "platform/HostFiles.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

#include "platform/windows/WideText.h"
#include "platform/windows/WinCalls.h"

namespace keldran {

namespace {

using windows::lastErrno;
using windows::widePath;
using windows::winCalls;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Hands the handle to a C runtime descriptor; closes it when none is left.
int adopt(HANDLE handle, int flags, int& fd) {
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd >= 0) return 0;
    CloseHandle(handle);
    return EMFILE;
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

int openForReading(const std::string& hostPath, int& fd, uint64_t* size) {
    fd = -1;
    const std::wstring path = widePath(hostPath);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return EISDIR;
    HANDLE handle = winCalls().createFile(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastErrno();
    // A device (CON, NUL, COM1) or a pipe is no data file.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return ENXIO;
    }
    if (LARGE_INTEGER bytes; size) {
        if (!GetFileSizeEx(handle, &bytes)) {
            const int err = lastErrno();
            CloseHandle(handle);
            return err;
        }
        *size = static_cast<uint64_t>(bytes.QuadPart);
    }
    return adopt(handle, _O_RDONLY | _O_BINARY, fd);
}

int readAt(int fd, uint64_t offset, void* buffer, size_t count, size_t& got) {
    got = 0;
    HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    auto* out = static_cast<char*>(buffer);
    while (got < count) {
        OVERLAPPED at{};
        const uint64_t position = offset + got;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(count - got, 1u << 30));
        DWORD n = 0;
        if (!winCalls().readFile(handle, out + got, ask, &n, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return lastErrno();
        }
        if (n == 0) break;
        got += n;
    }
    return 0;
}

int openStreamOutput(const std::string& hostPath, int& fd) {
    fd = -1;
    const std::wstring path = widePath(hostPath);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return EISDIR;
    // Asked first without any access, so that an existing file, even a
    // read-only one, is told from a device without being touched.
    HANDLE probe = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        const int err = lastErrno();
        return err == ENOENT ? ENOENT : EEXIST;
    }
    const DWORD type = GetFileType(probe);
    CloseHandle(probe);
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) return EEXIST;
    HANDLE handle = winCalls().createFile(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastErrno();
    // What was looked at may have been swapped since: only a stream is kept.
    const DWORD nowType = GetFileType(handle);
    if (nowType != FILE_TYPE_CHAR && nowType != FILE_TYPE_PIPE) {
        CloseHandle(handle);
        return EEXIST;
    }
    return adopt(handle, _O_WRONLY | _O_BINARY, fd);
}

int writeAll(int fd, const void* data, size_t count) {
    HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    const auto* p = static_cast<const char*>(data);
    while (count > 0) {
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
        DWORD n = 0;
        if (!winCalls().writeFile(handle, p, ask, &n, nullptr)) return lastErrno();
        if (n == 0) return ENOSPC;
        p += n;
        count -= n;
    }
    return 0;
}

int removeFile(const std::string& hostPath) {
    if (winCalls().deleteFile(widePath(hostPath).c_str())) return 0;
    return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : EIO;
}

// Only the Python module reads outputs back, and it is not built for Windows.
int createMemoryFile(int& fd) {
    fd = -1;
    return ENOSYS;
}

int closeFile(int fd) {
    if (fd < 0) return 0;
    return _close(fd) == 0 ? 0 : EIO;
}

FileFacts factsOf(const std::string& hostPath) {
    FileFacts facts;
    // Backup semantics open directories too; the attributes follow links.
    HANDLE handle = CreateFileW(widePath(hostPath).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return facts;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info)) {
        facts.exists = true;
        facts.isDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        facts.device = info.dwVolumeSerialNumber;
        facts.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    CloseHandle(handle);
    return facts;
}

}  // namespace keldran
