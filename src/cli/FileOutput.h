// A whole output file, written without a name or under a temporary one
// beside it and named or renamed into place: never half a file under its name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace keldran {

// Runs `write` on a new temporary file beside `finalPath` (its descriptor,
// and its path for writers that open it by name) and renames the temporary
// onto the final name once it is closed. On any failure the temporary is
// removed and the final name left as it was; raises a Failure naming the file.
void writeThroughTemporary(
    const std::string& finalPath,
    const std::function<void(int fd, const std::string& temporaryPath)>& write);

// The same for writers of a descriptor alone. Where the file system makes
// files without names the new file has none until it is complete, so nothing
// is left behind by a process that ends before then, whatever ends it; an
// existing file is replaced through a temporary name.
void writeThroughUnnamed(const std::string& finalPath, const std::function<void(int fd)>& write);

// Raises a Failure naming the file when it cannot be created or written.
void writeWholeFile(const std::string& hostPath, std::string_view bytes);

}  // namespace keldran
