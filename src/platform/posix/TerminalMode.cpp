/*
 * Switches an input terminal to raw mode and puts its saved settings back by two separate paths.
 * The object's path runs from enter() to restore(), which the destructor also calls. The emergency
 * path works on a static copy filled by armEmergencyRestore(), so a signal handler needs neither
 * the object nor the heap. A later enter() does not refresh that copy, so arming comes after it.
 */
#include "platform/posix/TerminalMode.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace keldran {

namespace {

// Read by signal handlers: plain data, filled before arming.
struct EmergencyData {
    int terminalFd = -1;
    termios saved{};
    int outputFd = -1;
    char reset[128]{};
    size_t resetLength = 0;
};
EmergencyData emergency;
volatile sig_atomic_t emergencyArmed = 0;

}  // namespace

struct TerminalMode::Settings {
    termios saved{};
    termios raw{};
};

TerminalMode::TerminalMode() : settings_(std::make_unique<Settings>()) {}

TerminalMode::~TerminalMode() {
    restore();
}

bool TerminalMode::enter(int fd) {
    termios& saved = settings_->saved;
    termios& raw = settings_->raw;
    // Refused while already active: reading the settings again would save the raw ones as the
    // originals.
    if (fd_ >= 0 || !isatty(fd) || tcgetattr(fd, &saved) != 0) return false;
    raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) return false;
    fd_ = fd;
    return true;
}

void TerminalMode::reenter() const {
    if (fd_ >= 0) tcsetattr(fd_, TCSANOW, &settings_->raw);
}

void TerminalMode::restore() {
    if (fd_ < 0) return;
    tcsetattr(fd_, TCSANOW, &settings_->saved);
    fd_ = -1;
}

void armEmergencyRestore(int terminalFd, const TerminalMode* mode, int outputFd,
                         std::string_view resetBytes) {
    const termios* saved = mode && mode->active() ? &mode->settings_->saved : nullptr;
    // Disarmed while the copy is filled, so a handler that interrupts this thread here does not
    // restore half-written settings.
    emergencyArmed = 0;
    emergency.terminalFd = saved ? terminalFd : -1;
    if (saved) emergency.saved = *saved;
    emergency.outputFd = outputFd;
    emergency.resetLength = std::min(resetBytes.size(), sizeof emergency.reset);
    if (emergency.resetLength > 0)
        std::memcpy(emergency.reset, resetBytes.data(), emergency.resetLength);
    emergencyArmed = 1;
}

void disarmEmergencyRestore() {
    emergencyArmed = 0;
}

// The flag stays set, so this can run again, as when the program is stopped, continued and stopped
// once more.
void emergencyRestore() {
    if (!emergencyArmed) return;
    int savedErrno = errno;
    if (emergency.outputFd >= 0 && emergency.resetLength > 0) {
        ssize_t n = write(emergency.outputFd, emergency.reset, emergency.resetLength);
        (void)n;  // nothing more can be done here
    }
    if (emergency.terminalFd >= 0) tcsetattr(emergency.terminalFd, TCSANOW, &emergency.saved);
    errno = savedErrno;
}

bool windowSize(int fd, int& columns, int& rows) {
    winsize size{};
    // A size of 0 counts as unknown, and columns and rows then keep the caller's values.
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

}  // namespace keldran
