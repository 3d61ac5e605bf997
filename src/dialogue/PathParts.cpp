/*
 * Cuts a path from both ends in a fixed order: drive, directory, extension, then name, each step
 * working on what the last one left. "C:\DATA\RUN.DM" gives "C:", "\DATA\", "DM" and "RUN".
 */
#include "dialogue/PathParts.h"

namespace keldran {

namespace {

constexpr size_t kNameLimit = 8;

bool isSeparator(char ch) {
    return ch == '\\' || ch == '/';
}

}  // namespace

PathParts splitPath(std::string_view path) {
    PathParts parts;
    std::string_view s = path;
    // A text ending in ":" is taken whole as the drive, whatever its length.
    if (!s.empty() && s.back() == ':') {
        parts.drive = s;
        return parts;
    }
    if (s.size() >= 3 && s[1] == ':') {
        parts.drive = s.substr(0, 2);
        s.remove_prefix(2);
    }
    if (!s.empty() && isSeparator(s.back())) {
        parts.directory = s;
        return parts;
    }
    // A one-byte rest is a name alone: it has neither directory nor extension.
    if (s.size() >= 2) {
        size_t j = s.find_last_of("\\/");
        if (j != std::string_view::npos) {
            parts.directory = s.substr(0, j + 1);
            s.remove_prefix(j + 1);
        }
    }
    if (s.size() >= 2) {
        // The directory is already gone, so a dot inside it cannot start an extension.
        size_t k = s.rfind('.');
        if (k != std::string_view::npos) {
            parts.extension = s.substr(k + 1);
            s = s.substr(0, k);
        }
    }
    parts.name = s.substr(0, kNameLimit);
    return parts;
}

}  // namespace keldran
