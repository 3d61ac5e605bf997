// What the commands need from the host beyond the program's own
// file operations: temporary output files renamed into place, the standard
// streams and the signals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldran {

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
// and SIGINT, SIGTERM and SIGHUP remove the temporary file before they end it.
void prepareCommandSignals();

}  // namespace keldran
