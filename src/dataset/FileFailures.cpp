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

}  // namespace

FailureNumber openFailureNumber(int err, const std::string& hostPath) {
    if (err != ENOENT) return failureNumberForHostError(err);
    return directoryMissing(err, hostPath) ? FailureNumber::pathNotFound
                                           : FailureNumber::fileNotFound;
}

std::string openFailureText(int err, const std::string& hostPath) {
    return directoryMissing(err, hostPath) ? "no such directory" : hostErrorText(err);
}

}  // namespace keldran
