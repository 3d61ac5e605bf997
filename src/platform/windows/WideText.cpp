/*
 * Carries text and paths over to the Windows API and its errors back. A path goes through
 * widePath, which converts it, turns its slashes and leaves longPathOf to decide whether it needs
 * the "\\?\" form. No state is kept here, but lastErrno reads the calling thread's last error, so
 * it has to run before another API call can change it.
 */
#include "platform/windows/WideText.h"

#include <cerrno>

namespace keldran::windows {

std::wstring wideOf(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The first call only measures. With an explicit size no terminator is counted or written; a
    // size of 0 is an error to the API, hence the early return for empty text.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8Of(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring widePath(const std::string& hostPath) {
    std::wstring path = wideOf(hostPath.empty() ? std::string(".") : hostPath);
    // This comes before longPathOf, which knows its prefixes by backslashes only.
    for (wchar_t& ch : path)
        if (ch == L'/') ch = L'\\';
    return longPathOf(path);
}

std::wstring longPathOf(const std::wstring& path) {
    // A directory's name leaves room for an 8.3 name below it (CreateDirectoryW).
    constexpr size_t kLongest = MAX_PATH - 12;
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    // The measured length counts the terminator: with MAX_PATH at 260 the limit is 248, so a whole
    // form of 247 characters stays as it is and one of 248 gets the prefix.
    if (length == 0 || length <= kLongest) return path;
    std::wstring full(length, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    // On success the second call leaves the terminator out of its count; got >= length means the
    // whole form grew between the calls.
    if (got == 0 || got >= length) return path;
    full.resize(got);
    // One pair of backslashes is dropped: \\server\share becomes \\?\UNC\server\share.
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
            return ENODEV;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return EINVAL;
        case ERROR_CRC:
        case ERROR_SEEK:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
            return EIO;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        default:
            return EIO;
    }
}

int lastErrno() {
    return errnoOf(GetLastError());
}

}  // namespace keldran::windows
