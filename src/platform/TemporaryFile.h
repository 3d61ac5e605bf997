// New output files are written under a short hidden name in their final
// directory and renamed onto the final name when complete, so no link is
// followed, no other file sharing the final name's inode is touched, and no
// half-written file ever carries the final name. The temporaries in flight
// (up to kTemporariesInFlight, one per worker) are remembered for the signal
// handlers, which remove them (or put them in place) without help from the
// rest of the program.
#pragma once

#include <string>

#include "platform/HostResult.h"

namespace keldran {

inline constexpr int kTemporariesInFlight = 64;

struct NamedTemporary {
    std::string path;
    int fd = -1;
};

// Creates a new, empty file in the directory of `finalPath`, named
// ".keldran-XXXXXXXX.tmp" whatever the length of the final name, exclusively
// and never through a link.
HostResult<NamedTemporary> createTemporaryBeside(const std::string& finalPath);
// Renames the temporary onto its final name (replacing what is there).
HostStatus moveIntoPlace(const std::string& temporaryPath, const std::string& finalPath);
// Removes the temporary; nothing when it is already gone.
void discardTemporary(const std::string& temporaryPath);

// A new file without a name in the directory of `finalPath`, where the file
// system makes them: nothing is left of it when the process ends before it
// is named, whatever ends it: its descriptor, or EOPNOTSUPP where there are
// none (createTemporaryBeside is the way then).
HostResult<int> createUnnamedBeside(const std::string& finalPath);
// Gives the unnamed file `finalPath`; EEXIST when the name is taken, which
// is left as it is.
HostStatus linkIntoPlace(int fd, const std::string& finalPath);
// Gives the unnamed file a temporary name beside `finalPath`, remembered as
// createTemporaryBeside's are, for moveIntoPlace onto a name that is taken:
// the temporary's path.
HostResult<std::string> linkAsTemporary(int fd, const std::string& finalPath);

// A file for reading and writing in the directory of `finalPath` that no
// name reaches: without a name where the file system makes such files, else
// named and unlinked at once. For scratch data that goes when it is closed.
HostResult<int> createScratchBeside(const std::string& finalPath);
// A name by which a library that opens files by name reaches the open file
// `fd` itself ("/proc/self/fd/N"; on Windows the temporary's own name);
// empty where the host has none.
std::string nameOfOpenFile(int fd);

// For signal handlers (async-signal-safe): remove the remembered temporaries,
// or rename them onto their final names. Either forgets them; nothing when none.
void removeRememberedTemporary();
// For a handler that ends the process: true when a temporary is being
// created on another thread; the handler returns, and the signal comes again
// once the new file is remembered.
bool holdBackWhileCreating(int signalNumber);
void placeRememberedTemporary();

}  // namespace keldran
