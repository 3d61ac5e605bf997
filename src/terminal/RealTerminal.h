// The program's keyboard and screen on the host: a terminal in raw mode with
// an ANSI renderer, or plain streams when input or output is not a terminal.
#pragma once

#include <memory>
#include <string>

#include "console/ScreenModel.h"
#include "console/TerminalPort.h"

namespace keldran {

// Where the port reads and writes and how it shows the screen.
struct TerminalSetup {
    int inputFd = 0;
    int outputFd = 1;
    bool escapes = true;  // false: the plain text stream (TERM unset or "dumb")
    bool colour = true;   // false: NO_COLOR
    bool signals = true;  // install the signal handlers (one port per process)
    std::string (*tooSmallText)(int columns, int rows) = nullptr;  // see RenderOptions
};

// Ends the process by the default action of the signal (after the terminal
// was put back).
[[noreturn]] void dieOfSignal(int signalNumber);

// The setup for standard input and output, from TERM and NO_COLOR.
TerminalSetup setupFromEnvironment();

// Starts the key watch (raw mode, the reader, the signal handlers). The
// terminal is put back when the port is destroyed, and by the emergency
// restore on every fatal signal. The port finds the screen model at its
// first screenChanged or present.
std::unique_ptr<TerminalPort> openTerminal();
std::unique_ptr<TerminalPort> openTerminal(const TerminalSetup& setup);
// The same, told the model at once, so that the plain stream misses nothing.
// The model must not be written after the port is gone.
std::unique_ptr<TerminalPort> openTerminal(ScreenModel& screen);

}  // namespace keldran
