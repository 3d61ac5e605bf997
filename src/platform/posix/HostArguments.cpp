#include "platform/HostArguments.h"

namespace keldran {

// The bytes as the shell gave them: names on a POSIX host are bytes already.
std::vector<std::string> commandArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace keldran
