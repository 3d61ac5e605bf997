// The listing's directory facts through the Windows API. A pattern may start
// with a drive (A:\DATA\*.DM, or A:*.DM for the drive's current directory);
// a drive with no medium is ENODEV, as a drive is on POSIX hosts.
#include "platform/HostDirectory.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "codepage/Cp932.h"
#include "codepage/NameMatch.h"
#include "platform/HostEntries.h"
#include "platform/HostPaths.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WinCalls.h"

namespace keldran {

namespace {

using windows::lastErrno;
using windows::utf8Of;
using windows::widePath;

// The directory part of a listing pattern, through its last separator, or
// through the ":" of a drive with no separator after it.
size_t directoryLength(std::string_view pattern) {
    // "A:\DATA\*.DM" gives 8, "A:*.DM" gives 2 and "*.DM" gives 0. The rest of the pattern is the
    // mask.
    const size_t cut = lastSeparator(pattern);
    if (cut != std::string_view::npos) return cut + 1;
    if (namesDrive(pattern)) return pattern.find(':') + 1;
    return 0;
}

std::string withSeparator(std::string directory) {
    // A separator after "A:" would turn the drive's current directory into its root, and one after
    // an empty string would name the root of the current drive.
    if (!directory.empty() && directory.back() != '/' && directory.back() != ':') directory += '/';
    return directory;
}

// A junction or a link to a directory is a reparse point.
bool isDirectory(const WIN32_FIND_DATAW& entry, bool followLinks) {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    return followLinks || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Matches are appended to found. A failure part of the way through leaves those already read in
// it, and both callers then return the status instead of the list.
HostStatus readMatching(const std::string& directory, std::string_view mask,
                        std::vector<HostEntry>& found, bool followLinks = true) {
    WIN32_FIND_DATAW entry{};
    HANDLE handle = FindFirstFileExW(widePath(withSeparator(directory) + "*").c_str(),
                                     FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        // An empty root has no "." either: no entries, no failure.
        return HostStatus(GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : lastErrno());
    }
    int err = 0;
    do {
        const std::string name = utf8Of(entry.cFileName);
        // This drops "." and ".." along with every other name that starts with a dot. In a
        // do-while loop, continue goes on to the condition, so the search still advances.
        if (name.empty() || name[0] == '.') continue;
        if (!matchesMask(mask, name)) continue;
        found.push_back({name, isDirectory(entry, followLinks)});
    } while (FindNextFileW(handle, &entry));
    // FindNextFileW returns false both at the end and on a failure, and only the last error tells
    // them apart. It is read before FindClose, which could change it.
    if (GetLastError() != ERROR_NO_MORE_FILES) err = lastErrno();
    FindClose(handle);
    return HostStatus(err);
}

}  // namespace

HostResult<std::vector<DirectoryEntry>> findEntries(std::string_view pattern) {
    const size_t cut = directoryLength(pattern);
    // An empty directory part stands for the current directory; a path the host cannot provide
    // ends as ENODEV.
    std::optional<std::string> directory = hostPathFor(pattern.substr(0, cut));
    if (!directory) return HostStatus(ENODEV);
    std::vector<HostEntry> found;
    if (const HostStatus read =
            readMatching(*directory, cp932ToUtf8(pattern.substr(cut), "?"), found);
        !read.ok())
        return read;
    std::vector<DirectoryEntry> entries;
    listInNameOrder(found, entries);
    return entries;
}

HostResult<std::vector<HostEntry>> readHostDirectory(const std::string& directory) {
    std::vector<HostEntry> entries;
    // Links are not followed here, unlike in findEntries: a junction or linked folder is reported
    // as no directory, so a caller that descends by that flag does not enter it.
    if (const HostStatus read = readMatching(directory, "*.*", entries, false); !read.ok())
        return read;
    // The order is by the bytes of the UTF-8 names, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
    return entries;
}

HostResult<std::string> currentDirectory() {
    // The first call returns the length with the terminating null, the second the length without
    // it. A second result that is not smaller means that the directory changed to a longer one in
    // between.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return HostStatus(lastErrno());
    std::wstring buffer(length, L'\0');
    const DWORD got = GetCurrentDirectoryW(length, buffer.data());
    if (got == 0 || got >= length) return HostStatus(lastErrno());
    buffer.resize(got);
    return utf8ToCp932(utf8Of(buffer));
}

HostResult<uint64_t> freeSpace(std::string_view directory) {
    std::optional<std::string> host = hostPathFor(directory);
    if (!host) return HostStatus(ENODEV);
    // This is the space available to the calling user, which a quota can make smaller than the
    // disk's free space.
    ULARGE_INTEGER available{};
    const std::wstring path = host->empty() ? std::wstring() : widePath(withSeparator(*host));
    // A null path asks about the current directory's disk. Otherwise the trailing separator
    // matters, as a network share's name is accepted only with it.
    if (!windows::winCalls().getDiskFreeSpaceEx(path.empty() ? nullptr : path.c_str(), &available,
                                                nullptr, nullptr))
        return HostStatus(lastErrno());
    return static_cast<uint64_t>(available.QuadPart);
}

std::optional<std::string> environmentValue(std::string_view name) {
    const std::wstring wideName = windows::wideOf(name);
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    // Zero means that the variable could not be read, normally because it is not set. A variable
    // set to nothing gives 1, for the terminator, and comes back as an empty string.
    if (length == 0) return std::nullopt;
    std::wstring value(length, L'\0');
    const DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    // The value grew between the two calls and no longer fits, so the buffer's content is not
    // usable.
    if (got >= length) return std::nullopt;
    value.resize(got);
    return utf8ToCp932(utf8Of(value));
}

}  // namespace keldran
