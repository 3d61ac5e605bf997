// A new output file, put in place only through names of its own: it is
// written without a name or under a temporary one beside its final name, and
// named or renamed onto that name, so no link is ever written through and no
// other file sharing the old name's inode is touched. Both front ends, and
// every output of the commands, write through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/HostResult.h"

namespace keldran {

// What becomes of the new file when the writing ends before it is placed.
enum class EarlyEnd : uint8_t {
    // The commands: nothing of the new file is left and the old one stays as
    // it was, so no half-written file ever carries the final name.
    leaveOldFile,
    // The dialogue: every ending puts what was written in place, an
    // interrupt's or a full disk's too. An existing FIFO or character device
    // is written into as it is.
    keepWritten,
};

class OutputFile {
  public:
    // Opens the new file that becomes `finalPath`. Under leaveOldFile it has
    // no name until placed where the file system makes such files, unless
    // `replacing` says a file is known to be there (a temporary name at once,
    // as the rename needs one anyway). Raises the Failure naming the file.
    OutputFile(std::string finalPath, EarlyEnd rule, bool replacing = false);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Unplaced: discarded under leaveOldFile, put in place under keepWritten,
    // failures dropped.
    ~OutputFile();

    int fd() const { return fd_; }
    const std::string& finalPath() const { return finalPath_; }

    // Closes the file and gives it its final name, whatever the close gave
    // (keepWritten) or only after a good close (leaveOldFile); a full disk
    // may show only at the close. A second call does nothing.
    struct Ending {
        HostStatus close;
        HostStatus place;
    };
    Ending finish() noexcept;

    // finish, raising "cannot write" for the close and "cannot create" for
    // the naming.
    void place();

  private:
    void openLeavingOldFile(bool replacing);
    void openKeepingWritten();
    void openTemporary();
    HostStatus nameUnnamed();

    std::string finalPath_;
    EarlyEnd rule_;
    int fd_ = -1;
    bool unnamed_ = false;
    std::string temporaryPath_;  // empty when unnamed or written as it is
};

// Runs `write` on a new OutputFile of the commands' rule and places it; on a
// failure (raised by `write` or by the placing) the final name is left as it
// was. Raises a Failure naming the file.
void writeOutputFile(const std::string& finalPath, bool replacing,
                     const std::function<void(int fd)>& write);

// The same for bytes at hand: raises a Failure naming the file when it
// cannot be created or written.
void writeWholeFile(const std::string& hostPath, std::string_view bytes);

}  // namespace keldran
