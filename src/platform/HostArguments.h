// The command line's arguments as the program's host texts (UTF-8 on every
// host; on Windows "\" between directories becomes "/", as host paths have it).
#pragma once

#include <string>
#include <vector>

namespace keldran {

// The arguments after the program's name.
std::vector<std::string> commandArguments(int argc, char** argv);

// Where the shell passes "*" and "?" on to the program (cmd and PowerShell on
// Windows), an argument with them in its last component becomes the names of
// its directory that match it ("*" any run, "?" any one character, letters in
// any case), sorted; one that matches nothing goes to `unmatched`. Options
// (from "-" on) stay. Elsewhere the shell has expanded them: as given.
std::vector<std::string> expandWildcards(const std::vector<std::string>& arguments,
                                         std::vector<std::string>& unmatched);

// What a file manager's drop on the program means (every argument an
// existing file or folder, none an option; Windows): a channel file (.0,
// .1) or an output (.TMA) names its data set, a folder the data sets (.DM)
// in it. Otherwise, and on other hosts, the arguments as they are.
std::vector<std::string> namesOfDrop(const std::vector<std::string>& arguments);

// When the program is the only one in its console window (started from the
// Explorer, or by a drop on it), shows "Press any key to close this window"
// and waits for a key, so that what it wrote can be read. Nothing elsewhere.
void holdConsoleWindow();

}  // namespace keldran
