#include "platform/HostArguments.h"

namespace keldran {

// The bytes as the shell gave them: names on a POSIX host are bytes already.
std::vector<std::string> commandArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// The shell expands patterns itself.
std::vector<std::string> expandWildcards(const std::vector<std::string>& arguments,
                                         std::vector<std::string>&) {
    return arguments;
}

// Desktops here start programs with the names as they are.
std::vector<std::string> namesOfDrop(const std::vector<std::string>& arguments) {
    return arguments;
}

// A terminal window stays when the program ends.
void holdConsoleWindow() {}

}  // namespace keldran
