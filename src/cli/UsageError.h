// A command line that asks for nothing that can be done: exit status 2,
// the reason on standard error, nothing on standard output.
#pragma once

#include <string>

namespace keldran {

struct UsageError {
    std::string reason;
};

}  // namespace keldran
