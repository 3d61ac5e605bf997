// What the browser viewer needs from the host: random bytes for its token,
// the real path of a file (links resolved), a walk over a directory tree, an
// in-memory file for outputs made without touching the disk, the stop
// signals awaited on one thread, and the desktop's browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/HostResult.h"

namespace keldran {

// Fills `buffer` from the host's random source.
HostStatus hostRandomBytes(void* buffer, size_t count);

// The absolute path with every link and "." or ".." resolved; none when the
// path names nothing.
std::optional<std::string> realPathOf(const std::string& hostPath);

struct TreeFile {
    std::string relativePath;  // "/"-separated, below the root
    bool isLink = false;       // the entry itself is a link (to a regular file)
};

// The regular files below `root` (hidden names skipped), sorted by relative
// path, at most `limit` of them and `maxDepth` folders down. Linked folders
// are entered only when they lead to a folder inside the root; linked files
// are listed with isLink, for the caller to check where they lead. Folders
// that cannot be read are passed over.
std::vector<TreeFile> filesBelow(const std::string& root, size_t limit, int maxDepth);

// Facts that tell whether a file changed: size and time of the last write.
struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const std::string& hostPath);

// A file that lives in memory only; `path()` names it for code that wants a
// name to open, and `contents()` reads back what was written.
class MemoryFile {
  public:
    MemoryFile();  // raises nothing: check ok()
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::string path() const;
    // Everything written so far; false on a read error.
    bool contents(std::string& bytes) const;

  private:
    int fd_ = -1;
};

// Blocks SIGINT, SIGTERM, SIGHUP and SIGCHLD in the calling thread and every
// thread started after it, and ignores SIGPIPE (a client that goes away
// mid-answer is no reason to end). Call before starting threads.
void blockStopSignals();
// Waits for one of the blocked stop signals and returns its number; ended
// children (the browser's opener) are reaped meanwhile.
int waitForStopSignal();

// Starts the desktop's opener (xdg-open) on `url` with no shell and its
// output discarded; waitForStopSignal reaps it.
HostStatus openInBrowser(const std::string& url);

}  // namespace keldran
