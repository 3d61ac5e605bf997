// Program names (CP932 texts, "\" or "/" between directories, an optional
// drive) as host paths.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "codepage/NameMatch.h"
#include "codepage/PrintableName.h"

namespace keldran {

// The host path for a program name: "\" and "/" both separate directories,
// CP932 becomes UTF-8, and each component resolves to an existing entry of
// the same name in any case (an exact match first); from the first component
// with no match on, the rest is used as built. A name whose first component
// holds a ":" (A:, AB:) names a drive, and there are none on this host: the
// result is empty.
std::optional<std::string> hostPathFor(std::string_view programName);

// A host path (UTF-8, "/" between components) with each component resolved
// in the same way; the command line names data sets by host paths.
std::string resolveHostPath(const std::string& hostPath);

// resolveHostPath's way for either host: each component of path ("/" between
// them) but those `isFixed` names (the root, "." and "..", a drive) becomes
// its entryIgnoringCase, up to the first that has none; the rest as given.
std::string resolveComponents(const std::string& path,
                              bool (*isFixed)(const std::string& component, bool first));

// The entry of `directory` (empty for the current one, else ending in "/")
// named `name` in any case, an exact match first, of several spellings the
// first in byte order; nullopt when there is none or it cannot be read.
std::optional<std::string> entryIgnoringCase(const std::string& directory, const std::string& name);

// entryIgnoringCase for many names in few directories: each directory is read
// once and answers from memory after that, the same as entryIgnoringCase
// while it does not change. Its first few names are looked up alone, and a
// name there as spelt, where case counts, needs no reading of the directory:
// one data set among thousands of files is named without listing them. A
// directory that cannot be listed is asked name by name.
class DirectoryEntries {
  public:
    std::optional<std::string> entryIgnoringCase(const std::string& directory,
                                                 const std::string& name);

    // Names a directory is asked for alone before it is listed.
    static constexpr int kNamesBeforeListing = 8;

  private:
    struct Listing {
        bool listed = false;
        std::unordered_set<std::string> names;
        std::unordered_map<std::string, std::string> byFoldedName;  // first spelling in byte order
        void add(std::string_view name);
    };
    Listing read(const std::string& directory) const;
    // True when `name` is an entry of `directory` in exactly that spelling,
    // known without listing it; false when that takes a listing.
    bool entryAsSpelt(const std::string& directory, const std::string& name) const;

    std::unordered_map<std::string, Listing> listings_;
    std::unordered_map<std::string, int> namesAsked_;  // of directories not listed yet
};

// A host path as this host shows paths to its user, in messages and JSON:
// with "\" between its components on Windows, as it is elsewhere.
std::string shownPath(std::string_view hostPath);
// True where "\" separates the components of paths (Windows): a name shown
// there keeps it as it is, where elsewhere it is escaped.
bool backslashSeparates();
// A name or message as one line of this host's terminal may show it
// (codepage/PrintableName.h), with this host's way of the backslash.
std::string printableName(std::string_view name);

// True when the first component holds a ":", the mark of a drive.
bool namesDrive(std::string_view programName);

// Host (UTF-8) names compared with ASCII letters folded; every other byte,
// multi-byte characters included, must be equal.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// The name with its ASCII letters folded: equal for names sameNameIgnoringCase.
std::string foldedName(std::string_view name);

// The position of the last "\" or "/" of a program name, a 0x5C that is the
// second byte of a double-byte character not counting; npos when none.
size_t lastSeparator(std::string_view programName);

}  // namespace keldran
