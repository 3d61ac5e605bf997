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

}  // namespace keldran
