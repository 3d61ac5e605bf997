#include "platform/HostPaths.h"

#include "platform/CodePage.h"

namespace keldran {

// First form: separators only. Case-insensitive resolution comes with the listing.
std::optional<std::string> hostPathFor(std::string_view programName) {
    if (programName.size() >= 2 && programName[1] == ':') return std::nullopt;
    std::string path = cp932ToUtf8(programName, "?");
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    return path;
}

}  // namespace keldran
