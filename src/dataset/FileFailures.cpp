/*
 * Makes the number and the text of a failure from the host's error code, the step and the kind of
 * file. ENOENT alone does not tell a missing file from a missing directory, so the directory is
 * looked up on the host once the error has happened. raiseFileFailure joins both halves: the
 * number depends on the step, the text comes from fileFailureText through cannotText.
 */
#include "dataset/FileFailures.h"

#include <cerrno>

#include "ground/Messages.h"
#include "platform/HostFiles.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

// A bare file name gives "." and not an empty string, because the result is handed to factsOf and
// has to name a directory.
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
        // Climbs one level a turn: for "a/b/c.DM" it looks at "a/b", then "a". The nearest one
        // that exists decides; at the root or the first part of a relative path the answer is
        // false.
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return false;
        path.resize(slash);
        const FileFacts facts = factsOf(path);
        if (facts.exists) return !facts.isDirectory;
    }
}

std::string_view verbOf(FileStep step) {
    switch (step) {
        case FileStep::open:
            return "open";
        case FileStep::read:
            return "read";
        case FileStep::close:
            return "close";
        case FileStep::create:
            return "create";
        case FileStep::write:
            break;
    }
    // Reached by the write step, and by a value outside the enumeration, so every path returns a
    // word.
    return "write";
}

std::string_view nameOf(FileKind kind) {
    switch (kind) {
        case FileKind::header:
            return "header file";
        case FileKind::channel:
            return "channel file";
        case FileKind::output:
            break;
    }
    return "output file";
}

FailureNumber openFailureNumber(int err, const std::string& hostPath) {
    if (err != ENOENT) return failureNumberForHostError(err);
    return directoryMissing(err, hostPath) ? FailureNumber::pathNotFound
                                           : FailureNumber::fileNotFound;
}

}  // namespace

std::string cannotText(std::string_view action, const std::string& hostPath,
                       std::string_view reason) {
    std::string text = "cannot ";
    text += action;
    text += ' ';
    text += shownPath(hostPath);
    text += ": ";
    text += reason;
    return text;
}

// The reason tells a missing directory for every step, not just open, while the number does so for
// open alone.
std::string fileFailureText(FileStep step, FileKind kind, int err, const std::string& hostPath) {
    std::string action(verbOf(step));
    action += ' ';
    action += nameOf(kind);
    return cannotText(action, hostPath, openFailureText(err, hostPath));
}

// The default of `where` is evaluated at the call, so the failure carries the caller's function
// and line; it is handed on to keep them.
void raiseFileFailure(FileStep step, FileKind kind, int err, const std::string& hostPath,
                      CodeSite where) {
    const FailureNumber number =
        step == FileStep::open ? openFailureNumber(err, hostPath) : failureNumberForHostError(err);
    raiseFailure(number, fileFailureText(step, kind, err, hostPath), LineLabel::none, where);
}

std::string openFailureText(int err, const std::string& hostPath) {
    if (!directoryMissing(err, hostPath)) return hostErrorText(err);
    // With a plain file "a", opening "a/b.DM" gets the text of ENOTDIR even where the host said
    // ENOENT.
    return fileInPlaceOfDirectory(hostPath) ? hostErrorText(ENOTDIR) : "no such directory";
}

}  // namespace keldran
