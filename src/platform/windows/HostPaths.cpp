// Host paths on Windows: drive letters and "\" are the host's own, so a
// program name such as A:\DATA\X.DM is used as it stands, CP932 turned into
// UTF-8. The file system ignores case already; each component is still
// resolved to its spelling on the disk, so names derived from it (the output
// beside the header) are spelled as on Linux.
#include "platform/HostPaths.h"

#include <windows.h>

#include <algorithm>

#include "codepage/Cp932.h"
#include "platform/windows/WideText.h"

namespace keldran {

namespace {

// A component that names no entry of its parent: the root, a drive, "." and "..".
bool isFixedComponent(const std::string& component, bool first) {
    if (component.empty() || component == "." || component == "..") return true;
    return first && component.size() == 2 && component[1] == ':';
}

}  // namespace

std::optional<std::string> entryIgnoringCase(const std::string& directory,
                                             const std::string& name) {
    if (name.empty() || name.find_first_of("*?") != std::string::npos) return std::nullopt;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(windows::widePath(directory + name).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    std::string spelling = windows::utf8Of(found.cFileName);
    // A match of the short (8.3) name keeps the name as asked.
    return sameNameIgnoringCase(spelling, name) ? spelling : name;
}

// Asked name by name: a search also finds an entry by its short (8.3) name,
// which a listing would have to match itself.
DirectoryEntries::Listing DirectoryEntries::read(const std::string&) const {
    return {};
}

// Windows ignores case: every name is asked of the host, which tells its spelling.
bool DirectoryEntries::entryAsSpelt(const std::string&, const std::string&) const {
    return false;
}

std::string resolveHostPath(const std::string& hostPath) {
    std::string path = hostPath;
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    return resolveComponents(path, isFixedComponent);
}

std::optional<std::string> hostPathFor(std::string_view programName) {
    // Pairs are converted whole, so a second byte 0x5C stays inside its
    // character; a "\" left in the UTF-8 text is a separator.
    return resolveHostPath(cp932ToUtf8(programName, "?"));
}

std::string shownPath(std::string_view hostPath) {
    std::string shown(hostPath);
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return shown;
}

bool backslashSeparates() {
    return true;
}

}  // namespace keldran
