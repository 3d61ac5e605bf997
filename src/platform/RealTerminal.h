// The program's keyboard and screen on the host: a terminal in raw mode with
// an ANSI renderer, or plain streams when input or output is not a terminal.
#pragma once

#include <memory>

#include "platform/TerminalPort.h"

namespace keldran {

// Starts the key watch (raw mode, the reader, the signal handlers). The
// terminal is put back when the port is destroyed, and by the emergency
// restore on every fatal signal.
std::unique_ptr<TerminalPort> openTerminal();

}  // namespace keldran
