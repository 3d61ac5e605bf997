// The commands of the command line, one row each: a new command is a file
// of its own and a row in `commands()`.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/OptionScanner.h"

namespace keldran {

// What a command line asks for, ready to run; returns the exit status.
using CommandRun = std::function<int()>;

struct Command {
    std::string_view name;
    std::string_view summary;              // its line in the program's help
    std::span<const KnownOption> options;  // what the scanner knows after the name
    std::string (*usage)();                // its --help
    // Reads the scanned options and operands; throws UsageError. An empty
    // run asks for the command's help.
    CommandRun (*parse)(const ScannedLine& line);
};

// Every command, in the order of the program's help.
std::span<const Command> commands();
// The row of that name; nullptr for a word that is no command.
const Command* commandNamed(std::string_view name);
// The line without a command: `keldran [-l 1|2] [-o DIR] FILE.DM...`,
// `keldran --info FILE.DM...`, `--help`, `--version`.
const Command& lineWithoutCommand();

}  // namespace keldran
