/*
 * Turns the raw entries of a directory into listing entries, sorting `found` in place and
 * appending to whatever `entries` already holds.
 */
#include "platform/HostEntries.h"

#include <algorithm>

#include "codepage/Cp932.h"
#include "codepage/NameMatch.h"

namespace keldran {

void listInNameOrder(std::vector<HostEntry>& found, std::vector<DirectoryEntry>& entries) {
    // Sorting precedes conversion, so UTF-8 bytes decide the order.
    std::sort(found.begin(), found.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
    for (const HostEntry& e : found) {
        auto [base, extension] = nameAndExtension(e.name);
        entries.push_back({utf8ToCp932(base), utf8ToCp932(extension), e.isDirectory});
    }
}

}  // namespace keldran
