/*
 * Lists directories and answers questions about the current directory, free space and the
 * environment. Names from the program arrive in code page 932 and pass through hostPathFor, while
 * readHostDirectory takes a host path as it is. Both listings run through readMatching, which
 * filters by mask and leaves out names that begin with a dot. They differ in how links count:
 * findEntries shows a link to a directory as a directory, readHostDirectory does not where the
 * file system gives entry types.
 */
#include "platform/HostDirectory.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "codepage/Cp932.h"
#include "codepage/NameMatch.h"
#include "platform/HostEntries.h"
#include "platform/HostPaths.h"
#include "platform/SysCalls.h"

namespace keldran {

namespace {

bool isDirectoryEntry(const dirent& entry, const std::string& fullPath) {
    if (entry.d_type == DT_DIR) return true;
    // Only a link or an entry of unknown type costs a stat call; a dangling link fails it and
    // counts as no directory.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat info;
    return sysCalls().stat(fullPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file system without entry types is asked with stat, which follows a link.
bool isRealDirectory(const dirent& entry, const std::string& fullPath) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info;
    return sysCalls().stat(fullPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

HostStatus readMatching(const std::string& directory, std::string_view mask,
                        std::vector<HostEntry>& found, bool followLinks = true) {
    DIR* dir = sysCalls().opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return HostStatus(errno);
    std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    int err = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before each
        // call, tells them apart.
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            err = errno;
            break;
        }
        std::string_view name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (!matchesMask(mask, name)) continue;
        const std::string fullPath = prefix + std::string(name);
        found.push_back({std::string(name), followLinks ? isDirectoryEntry(*entry, fullPath)
                                                        : isRealDirectory(*entry, fullPath)});
    }
    closedir(dir);
    // After an error `found` still holds the entries read so far; both callers drop them and
    // return the status.
    return HostStatus(err);
}

}  // namespace

HostResult<std::vector<DirectoryEntry>> findEntries(std::string_view pattern) {
    if (namesDrive(pattern)) return HostStatus(ENODEV);
    size_t cut = lastSeparator(pattern);
    // The separator stays with the directory: "DIR\*.TXT" is cut at 3 into "DIR\" and "*.TXT".
    // Without a separator the directory is empty, which readMatching opens as ".".
    std::string_view directoryPart =
        cut == std::string_view::npos ? std::string_view{} : pattern.substr(0, cut + 1);
    std::string_view maskPart = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    std::optional<std::string> directory = hostPathFor(directoryPart);
    if (!directory) return HostStatus(ENODEV);
    std::vector<HostEntry> found;
    if (const HostStatus read = readMatching(*directory, cp932ToUtf8(maskPart, "?"), found);
        !read.ok())
        return read;
    std::vector<DirectoryEntry> entries;
    listInNameOrder(found, entries);
    return entries;
}

HostResult<std::vector<HostEntry>> readHostDirectory(const std::string& directory) {
    std::vector<HostEntry> entries;
    if (const HostStatus read = readMatching(directory, "*.*", entries, false); !read.ok())
        return read;
    // readdir gives no fixed order, so sorting by bytes makes the result repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
    return entries;
}

HostResult<std::string> currentDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        if (sysCalls().getcwd(buffer.data(), buffer.size())) break;
        if (errno != ERANGE) return HostStatus(errno);
        // ERANGE means the path did not fit: 256 bytes become 512, then 1024, until it does.
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return utf8ToCp932(buffer);
}

HostResult<uint64_t> freeSpace(std::string_view directory) {
    std::optional<std::string> host = hostPathFor(directory);
    if (!host) return HostStatus(ENODEV);
    struct statvfs info;
    if (sysCalls().statvfs(host->empty() ? "." : host->c_str(), &info) != 0)
        return HostStatus(errno);
    // Block counts are in units of f_frsize; f_bsize serves where that is zero. With 1000 blocks
    // available and a unit of 4096, the result is 4096000 bytes. f_bavail leaves out blocks
    // reserved for privileged users.
    uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    return static_cast<uint64_t>(info.f_bavail) * unit;
}

std::optional<std::string> environmentValue(std::string_view name) {
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text = *entry;
        // The length test keeps the index of the "=" within the text, and the "=" test stops
        // "PATH" from matching "PATHEXT=...".
        if (text.size() > name.size() && text.substr(0, name.size()) == name &&
            text[name.size()] == '=')
            return utf8ToCp932(text.substr(name.size() + 1));
    }
    return std::nullopt;
}

}  // namespace keldran
