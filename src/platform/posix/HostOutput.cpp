/*
 * Writes to the standard streams, asks about the terminal behind them, and arranges how a command
 * ends on a signal. prepareCommandSignals installs one handler for the ending signals that the
 * caller does not ignore. That handler removes the remembered temporaries before the process dies,
 * so an interrupted run leaves none of them behind.
 */
#include "platform/HostOutput.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/EndingSignals.h"
#include "platform/HostFiles.h"
#include "platform/TemporaryFile.h"

namespace keldran {

namespace {

void removeTemporaryAndDie(int signalNumber) {
    if (holdBackWhileCreating(signalNumber)) return;
    removeRememberedTemporary();
    // With the default action restored, the raised signal ends the process once the handler
    // returns, and the parent sees death by that signal rather than an ordinary exit.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

}  // namespace

HostStatus writeStandardOutput(std::string_view bytes) {
    return writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void writeStandardError(std::string_view bytes) {
    // Nothing is left to tell when standard error itself fails.
    (void)writeAll(STDERR_FILENO, bytes.data(), bytes.size());
}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool standardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

std::optional<WindowSize> standardOutputWindow() {
    struct winsize size;
    // A terminal may report a size of zero when it does not know it; that counts as no window.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return std::nullopt;
    return WindowSize{size.ws_col, size.ws_row};
}

std::optional<std::string> environmentText(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

int standardErrorColumns() {
    struct winsize size;
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void prepareCommandSignals() {
    // Ignored, so a write past the file size limit fails with EFBIG, which writeAll returns,
    // instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    for (int s : endingSignals()) {
        if (s == SIGXFSZ) continue;
        struct sigaction old;
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

}  // namespace keldran
