// The viewer's host on Windows: not there yet, for the build has no HTTP
// server (view/without/); every call says so or finds nothing.
#include "platform/ViewerHost.h"

#include <cerrno>

namespace keldran {

HostStatus hostRandomBytes(void*, size_t) {
    return HostStatus(ENOSYS);
}

std::optional<std::string> realPathOf(const std::string&) {
    return std::nullopt;
}

std::vector<TreeFile> filesBelow(const std::string&, size_t, int) {
    return {};
}

FileStamp stampOf(const std::string&) {
    return {};
}

MemoryFile::MemoryFile() = default;

MemoryFile::~MemoryFile() = default;

std::string MemoryFile::path() const {
    return {};
}

bool MemoryFile::contents(std::string&) const {
    return false;
}

void blockStopSignals() {}

int waitForStopSignal() {
    return 2;
}

HostStatus openInBrowser(const std::string&) {
    return HostStatus(ENOSYS);
}

}  // namespace keldran
