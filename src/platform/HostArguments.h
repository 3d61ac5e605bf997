// The command line's arguments as the program's host texts (UTF-8 on every
// host; on Windows "\" between directories becomes "/", as host paths have it).
#pragma once

#include <string>
#include <vector>

namespace keldran {

// The arguments after the program's name.
std::vector<std::string> commandArguments(int argc, char** argv);

}  // namespace keldran
