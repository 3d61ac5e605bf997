// The failure of a file that could not be opened: a missing name in an
// existing directory is "file not found", a missing directory "path not found".
#pragma once

#include <string>

#include "ground/FailureNumber.h"

namespace keldran {

FailureNumber openFailureNumber(int err, const std::string& hostPath);
// The reason in words, telling a missing directory from a missing file.
std::string openFailureText(int err, const std::string& hostPath);

}  // namespace keldran
