#include "platform/HostPaths.h"

#include <dirent.h>

#include <cerrno>

#include "codepage/Cp932.h"
#include "platform/SysCalls.h"

namespace keldran {

std::optional<std::string> entryIgnoringCase(const std::string& directory,
                                             const std::string& name) {
    const SysCalls& sys = sysCalls();
    struct stat info;
    if (sys.stat((directory + name).c_str(), &info) == 0) return name;
    DIR* dir = sys.opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (candidate == name) {
            best = name;
            break;
        }
        // Of several spellings, the first in byte order, so a run is repeatable.
        if (sameNameIgnoringCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    closedir(dir);
    return best;
}

DirectoryEntries::Listing DirectoryEntries::read(const std::string& directory) const {
    Listing listing;
    DIR* dir = sysCalls().opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return listing;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            listing.listed = errno == 0;  // a listing cut short answers nothing
            break;
        }
        listing.add(entry->d_name);
    }
    closedir(dir);
    return listing;
}

std::string resolveHostPath(const std::string& hostPath) {
    return resolveComponents(hostPath, [](const std::string& component, bool) {
        return component.empty() || component == "." || component == "..";
    });
}

std::optional<std::string> hostPathFor(std::string_view programName) {
    if (namesDrive(programName)) return std::nullopt;
    // Pairs are converted whole, so a second byte 0x5C stays inside its
    // character; a "\" left in the UTF-8 text is a separator.
    std::string path = cp932ToUtf8(programName, "?");
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    return resolveHostPath(path);
}

std::string shownPath(std::string_view hostPath) {
    return std::string(hostPath);
}

bool backslashSeparates() {
    return false;
}

}  // namespace keldran
