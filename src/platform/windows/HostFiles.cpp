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
HostResult<int> adopt(HANDLE handle, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd >= 0) return fd;
    CloseHandle(handle);
    return HostStatus(EMFILE);
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

HostResult<ReadableFile> openForReading(const std::string& hostPath) {
    const std::wstring path = widePath(hostPath);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return HostStatus(EISDIR);
    HANDLE handle = winCalls().createFile(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return HostStatus(lastErrno());
    // A device (CON, NUL, COM1) or a pipe is no data file.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return HostStatus(ENXIO);
    }
    LARGE_INTEGER bytes;
    if (!GetFileSizeEx(handle, &bytes)) {
        const int err = lastErrno();
        CloseHandle(handle);
        return HostStatus(err);
    }
    const HostResult<int> fd = adopt(handle, _O_RDONLY | _O_BINARY);
    if (!fd.ok()) return fd.status();
    return ReadableFile{fd.value(), static_cast<uint64_t>(bytes.QuadPart)};
}

HostResult<size_t> readAt(int fd, uint64_t offset, void* buffer, size_t count) {
    size_t got = 0;
    HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return HostStatus(EBADF);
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
            return HostStatus(lastErrno());
        }
        if (n == 0) break;
        got += n;
    }
    return got;
}

HostResult<int> openStreamOutput(const std::string& hostPath) {
    const std::wstring path = widePath(hostPath);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return HostStatus(EISDIR);
    // Asked first without any access, so that an existing file, even a
    // read-only one, is told from a device without being touched.
    HANDLE probe = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        const int err = lastErrno();
        return HostStatus(err == ENOENT ? ENOENT : EEXIST);
    }
    const DWORD type = GetFileType(probe);
    CloseHandle(probe);
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) return HostStatus(EEXIST);
    HANDLE handle = winCalls().createFile(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return HostStatus(lastErrno());
    // What was looked at may have been swapped since: only a stream is kept.
    const DWORD nowType = GetFileType(handle);
    if (nowType != FILE_TYPE_CHAR && nowType != FILE_TYPE_PIPE) {
        CloseHandle(handle);
        return HostStatus(EEXIST);
    }
    return adopt(handle, _O_WRONLY | _O_BINARY);
}

HostStatus writeAll(int fd, const void* data, size_t count) {
    HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return HostStatus(EBADF);
    const auto* p = static_cast<const char*>(data);
    while (count > 0) {
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
        DWORD n = 0;
        if (!winCalls().writeFile(handle, p, ask, &n, nullptr)) return HostStatus(lastErrno());
        if (n == 0) return HostStatus(ENOSPC);
        p += n;
        count -= n;
    }
    return {};
}

HostStatus removeFile(const std::string& hostPath) {
    if (winCalls().deleteFile(widePath(hostPath).c_str())) return {};
    return HostStatus(GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : EIO);
}

// Only the Python module reads outputs back, and it is not built for Windows.
HostResult<int> createMemoryFile() {
    return HostStatus(ENOSYS);
}

HostStatus closeFile(int fd) {
    if (fd < 0) return {};
    return HostStatus(_close(fd) == 0 ? 0 : EIO);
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
