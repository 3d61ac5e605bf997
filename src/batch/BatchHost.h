// What the command-line mode needs from the host beyond the program's own
// file operations: host paths resolved without regard to case, temporary
// output files renamed into place, the standard streams and the signals.
// Kept in one file so the rest of src/batch stays free of host calls.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldran {

// A host path (UTF-8, "/" between components) with each component resolved
// to an existing entry of the same name in any ASCII case, an exact match
// first; from the first component with no match on, the rest is kept as given.
// Private stand-in until platform/HostPaths offers the same for host paths.
std::string resolveHostPath(const std::string& path);

// The entry of `directory` ("" for the current one, else ending in "/") named
// `name` in any ASCII case, an exact match first; nullopt when there is none.
std::optional<std::string> entryIgnoringCase(const std::string& directory, const std::string& name);

struct FileFacts {
    bool exists = false;
    bool isDirectory = false;
    uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
};
// Follows links; `exists` is false when the path names nothing.
FileFacts factsOf(const std::string& hostPath);

// Creates a new, empty file beside `finalPath` under a hidden temporary name,
// remembered so that a fatal signal removes it. Returns 0 or an errno.
int createTemporaryFor(const std::string& finalPath, std::string& temporaryPath, int& fd);
// Renames the temporary file onto its final name (replacing a file there).
int moveIntoPlace(const std::string& temporaryPath, const std::string& finalPath);
// Removes the temporary file; nothing when it is already gone.
void discardTemporary(const std::string& temporaryPath);

// Writes of the standard streams: everything or an errno.
int writeStandardOutput(std::string_view bytes);
void writeStandardError(std::string_view bytes);

bool standardErrorIsTerminal();
// Columns of the terminal on standard error; 80 when unknown.
int standardErrorColumns();

// A write past RLIMIT_FSIZE fails with EFBIG instead of killing the process,
// and SIGINT, SIGTERM and SIGHUP remove the temporary file before they end it.
void prepareBatchSignals();

}  // namespace keldran
