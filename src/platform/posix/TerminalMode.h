// The input terminal's settings: raw mode entered once at the start and the
// saved settings put back exactly at every way out, including the emergency
// restore that a fatal signal's handler runs.
#pragma once

#include <memory>
#include <string_view>

namespace keldran {

class TerminalMode {
  public:
    TerminalMode();
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;
    ~TerminalMode();

    // Saves the settings of `fd` and switches it to raw mode: no echo, no
    // line editing, no signal keys, no flow control, no CR translation.
    // False (and nothing changed) when `fd` is no terminal.
    bool enter(int fd);
    // Raw mode again, after the program was stopped and continued.
    void reenter() const;
    // The saved settings, exactly; nothing when enter() did not switch.
    void restore();
    bool active() const { return fd_ >= 0; }

  private:
    friend void armEmergencyRestore(int, const TerminalMode*, int, std::string_view);
    struct Settings;

    int fd_ = -1;
    std::unique_ptr<Settings> settings_;
};

// Readies the emergency restore: the saved settings of `mode` to put back on
// `terminalFd` (none when null or not active) and the bytes to write to
// `outputFd` (none when empty).
void armEmergencyRestore(int terminalFd, const TerminalMode* mode, int outputFd,
                         std::string_view resetBytes);
void disarmEmergencyRestore();
// Async-signal-safe: tcsetattr and write(2) only.
void emergencyRestore();

// The window size of the terminal `fd`; false when it has none.
bool windowSize(int fd, int& columns, int& rows);

}  // namespace keldran
