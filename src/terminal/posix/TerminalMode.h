// The input terminal's settings: raw mode entered once at the start and the
// saved settings put back exactly at every way out, including the emergency
// restore that a fatal signal's handler runs.
#pragma once

#include <termios.h>

#include <string_view>

namespace keldran {

class TerminalMode {
  public:
    TerminalMode() = default;
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;
    ~TerminalMode() { restore(); }

    // Saves the settings of `fd` and switches it to raw mode: no echo, no
    // line editing, no signal keys, no flow control, no CR translation.
    // False (and nothing changed) when `fd` is no terminal.
    bool enter(int fd);
    // Raw mode again, after the program was stopped and continued.
    void reenter() const;
    // The saved settings, exactly; nothing when enter() did not switch.
    void restore();
    bool active() const { return fd_ >= 0; }
    const termios& saved() const { return saved_; }

  private:
    int fd_ = -1;
    termios saved_{};
    termios raw_{};
};

// Readies the emergency restore: the settings to put back on `terminalFd`
// (none when null) and the bytes to write to `outputFd` (none when empty).
void armEmergencyRestore(int terminalFd, const termios* saved, int outputFd,
                         std::string_view resetBytes);
void disarmEmergencyRestore();
// Async-signal-safe: tcsetattr and write(2) only.
void emergencyRestore();

// The window size of the terminal `fd`; false when it has none.
bool windowSize(int fd, int& columns, int& rows);

}  // namespace keldran
