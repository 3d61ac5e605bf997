// What the hosts' directory readers find, before it becomes the listing.
#pragma once

#include <string>
#include <vector>

#include "platform/HostDirectory.h"

namespace keldran {

struct HostEntry {
    std::string name;  // UTF-8
    bool isDirectory;
};

// The entries in byte order of their names, split into CP932 base name and
// extension: the listing findEntries gives on every host.
void listInNameOrder(std::vector<HostEntry>& found, std::vector<DirectoryEntry>& entries);

// The entries of the directory at host path `directory` ("" for the current
// one), hidden names left out, in byte order of their names. A link is never
// a directory here, so a walk down the directories cannot go round in a
// loop. Fails with the errno of the directory search.
HostResult<std::vector<HostEntry>> readHostDirectory(const std::string& directory);

}  // namespace keldran
