// A whole output file from bytes in memory, written under a temporary name
// beside it and renamed into place: never half a file under its name.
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

// Raises a Failure naming the file when it cannot be created or written.
void writeWholeFile(const std::string& hostPath, std::string_view bytes);

}  // namespace keldran
