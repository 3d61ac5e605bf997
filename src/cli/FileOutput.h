// A whole output file from bytes in memory, written under a temporary name
// beside it and renamed into place: never half a file under its name.
#pragma once

#include <string>
#include <string_view>

namespace keldran {

// Raises a Failure naming the file when it cannot be created or written.
void writeWholeFile(const std::string& hostPath, std::string_view bytes);

}  // namespace keldran
