// The help texts of the command line, each ending in a line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keldran {

std::string usageText();
std::string versionText();
// The version alone ("1.0").
std::string versionNumber();
// The help of one command; nothing for a name that is no command.
std::optional<std::string> commandUsage(std::string_view command);

}  // namespace keldran
