// The directory facts the data-set listing needs, in the program's texts
// (CP932): matching entries, the current directory, the free space, and
// one environment variable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HostResult.h"

namespace keldran {

struct DirectoryEntry {
    std::string name;       // before the last "."; a host name without a CP932 form shows "?"
    std::string extension;  // after the last ".", without it
    bool isDirectory = false;
};

// The entries of the directory that `pattern` names before its last "\" or
// "/" (the current directory when there is none) whose names match the
// wildcard after it: "*" any run, "?" any one byte, name and extension apart,
// ASCII letters in any case. Names beginning with "." are hidden. Sorted by
// host name, byte for byte. Fails with ENODEV for a pattern with a drive, or
// the errno of the directory search (ENOENT: no such directory).
HostResult<std::vector<DirectoryEntry>> findEntries(std::string_view pattern);

// The host's absolute current directory.
HostResult<std::string> currentDirectory();

// Bytes available to the user on the file system holding the directory that
// `directory` names ("" for the current one); ENODEV for a drive.
HostResult<uint64_t> freeSpace(std::string_view directory);

// The value of the first environment entry that starts with exactly `name`
// and "="; nullopt when there is none.
std::optional<std::string> environmentValue(std::string_view name);

}  // namespace keldran
