// The help texts of the command line, each ending in a line end.
#pragma once

#include <string>

namespace keldran {

std::string usageText();
std::string versionText();
// The version alone ("1.0").
std::string versionNumber();
// The help of each command.
std::string convertUsage();
std::string infoUsage();
std::string exportUsage();
std::string analyzeUsage();
std::string plotUsage();
std::string viewUsage();
std::string helpUsage();
// Writes a help or version text to standard output; the exit status.
int writeHelp(const std::string& text);

}  // namespace keldran
