// What the commands need from the host beyond the program's own file
// operations (and the temporary files of platform/TemporaryFile.h): the
// standard streams, the terminal's size, the environment and the signals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HostResult.h"

namespace keldran {

// Writes of the standard streams: everything, or the host's error.
HostStatus writeStandardOutput(std::string_view bytes);
void writeStandardError(std::string_view bytes);

bool standardErrorIsTerminal();
bool standardOutputIsTerminal();

struct WindowSize {
    int columns = 0;
    int rows = 0;
};
// The window of the terminal on standard output; none when it is no terminal.
std::optional<WindowSize> standardOutputWindow();

// The host's environment variable as it stands (UTF-8 on this host); none when unset.
std::optional<std::string> environmentText(const std::string& name);
// Columns of the terminal on standard error; 80 when unknown.
int standardErrorColumns();

// A write past RLIMIT_FSIZE fails with EFBIG instead of killing the process,
// and every other signal that ends the process removes the temporary file first.
void prepareCommandSignals();

}  // namespace keldran
