// What the command-line mode needs from the host beyond the program's own
// file operations (and the temporary files of platform/TemporaryFile.h):
// the standard streams and the signals.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldran {

// Writes of the standard streams: everything or an errno.
int writeStandardOutput(std::string_view bytes);
void writeStandardError(std::string_view bytes);

bool standardErrorIsTerminal();
// Columns of the terminal on standard error; 80 when unknown.
int standardErrorColumns();

// A write past RLIMIT_FSIZE fails with EFBIG instead of killing the process,
// and every other signal that ends the process removes the temporary file first.
void prepareBatchSignals();

}  // namespace keldran
