// Program names (CP932 texts, "\" or "/" between directories, an optional
// drive) as host paths.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keldran {

// The host path for a program name: "\" and "/" both separate directories,
// CP932 becomes UTF-8, and each component resolves to an existing entry of
// the same name in any case (an exact match first); from the first component
// with no match on, the rest is used as built. A name whose first component
// holds a ":" (A:, AB:) names a drive, and there are none on this host: the
// result is empty.
std::optional<std::string> hostPathFor(std::string_view programName);

// True when the first component holds a ":", the mark of a drive.
bool namesDrive(std::string_view programName);

// Host (UTF-8) names compared with ASCII letters folded; every other byte,
// multi-byte characters included, must be equal.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

inline char foldAsciiCase(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The position of the last "\" or "/" of a program name, a 0x5C that is the
// second byte of a double-byte character not counting; npos when none.
size_t lastSeparator(std::string_view programName);

}  // namespace keldran
