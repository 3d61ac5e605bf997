#include "dataset/FileFailures.h"

#include <cerrno>

#include "ground/Messages.h"
#include "platform/HostFiles.h"

namespace keldran {

namespace {

std::string directoryOf(const std::string& hostPath) {
    const auto slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return hostPath.substr(0, slash + 1);
}

bool directoryMissing(int err, const std::string& hostPath) {
    return err == ENOENT && !factsOf(directoryOf(hostPath)).isDirectory;
}

// A file where a directory of the path should be: some hosts (Windows) say
// only that the path is not found.
bool fileInPlaceOfDirectory(const std::string& hostPath) {
    std::string path = hostPath;
    for (;;) {
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return false;
        path.resize(slash);
        const FileFacts facts = factsOf(path);
        if (facts.exists) return !facts.isDirectory;
    }
}

}  // namespace

FailureNumber openFailureNumber(int err, const std::string& hostPath) {
    if (err != ENOENT) return failureNumberForHostError(err);
    return directoryMissing(err, hostPath) ? FailureNumber::pathNotFound
                                           : FailureNumber::fileNotFound;
}

std::string openFailureText(int err, const std::string& hostPath) {
    if (!directoryMissing(err, hostPath)) return hostErrorText(err);
    return fileInPlaceOfDirectory(hostPath) ? hostErrorText(ENOTDIR) : "no such directory";
}

}  // namespace keldran
