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

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// The name is there as spelt unless the directory ignores case: then the
// name with its letters' case turned over is the same file, and only a
// listing tells how the entry is spelt.
bool DirectoryEntries::entryAsSpelt(const std::string& directory, const std::string& name) const {
    const SysCalls& sys = sysCalls();
    struct stat asSpelt;
    if (sys.stat((directory + name).c_str(), &asSpelt) != 0) return false;
    std::string turned = name;
    for (char& ch : turned)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        else if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    if (turned == name) return true;  // no letters: one spelling only
    struct stat asTurned;
    return sys.stat((directory + turned).c_str(), &asTurned) != 0 || !sameFile(asSpelt, asTurned);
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
