#include "platform/HostOutput.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/HostFiles.h"
#include "platform/SysCalls.h"

namespace keldran {

namespace {

// The temporary file a fatal signal must remove; written with the signals
// blocked, read by the handler.
char pendingTemporary[PATH_MAX + 1] = {};
volatile sig_atomic_t temporaryArmed = 0;

const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeTemporaryAndDie(int signalNumber) {
    if (temporaryArmed) ::unlink(pendingTemporary);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kCleanupSignals) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

  private:
    sigset_t old_;
};

void armTemporary(const std::string& path) {
    SignalsBlocked blocked;
    if (path.size() > PATH_MAX) return;
    std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
    temporaryArmed = 1;
}

void disarmTemporary() {
    SignalsBlocked blocked;
    temporaryArmed = 0;
}

std::string directoryPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string namePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int createTemporaryFor(const std::string& finalPath, std::string& temporaryPath, int& fd) {
    fd = -1;
    const std::string stem = directoryPart(finalPath) + "." + namePart(finalPath) + ".";
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned tag = static_cast<unsigned>(::getpid()) * 7919u + counter++;
        temporaryPath = stem + std::to_string(tag % 1000000u) + ".tmp";
        // Armed before the file exists, so no signal can leave it behind.
        armTemporary(temporaryPath);
        int f;
        do {
            f = sysCalls().open(temporaryPath.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        } while (f < 0 && errno == EINTR);
        if (f >= 0) {
            fd = f;
            return 0;
        }
        const int err = errno;
        disarmTemporary();
        if (err != EEXIST) return err;
    }
    return EEXIST;
}

int moveIntoPlace(const std::string& temporaryPath, const std::string& finalPath) {
    if (sysCalls().rename(temporaryPath.c_str(), finalPath.c_str()) != 0) return errno;
    disarmTemporary();
    return 0;
}

void discardTemporary(const std::string& temporaryPath) {
    sysCalls().unlink(temporaryPath.c_str());
    disarmTemporary();
}

int writeStandardOutput(std::string_view bytes) {
    return writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void writeStandardError(std::string_view bytes) {
    // Nothing is left to tell when standard error itself fails.
    (void)writeAll(STDERR_FILENO, bytes.data(), bytes.size());
}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int standardErrorColumns() {
    struct winsize size;
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void prepareCommandSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    for (int s : kCleanupSignals) {
        struct sigaction old;
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

}  // namespace keldran
