// A typed path cut into drive, directory, name and extension.
#pragma once

#include <string>
#include <string_view>

namespace keldran {

struct PathParts {
    std::string drive;      // empty, or ending in ":"
    std::string directory;  // empty, or ending in "\" (or "/")
    std::string name;       // at most 8 bytes
    std::string extension;  // without the "."
    bool operator==(const PathParts&) const = default;
};

// Cuts by bytes alone: ":" for the drive, the last "\" or "/" for the
// directory, the last "." after it for the extension; the name keeps 8 bytes.
PathParts splitPath(std::string_view path);

}  // namespace keldran
