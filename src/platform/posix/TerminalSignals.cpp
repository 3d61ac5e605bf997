#include "platform/posix/TerminalSignals.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/EndingSignals.h"
#include "platform/TemporaryFile.h"
#include "platform/posix/TerminalMode.h"

namespace keldran {

namespace {

std::atomic<unsigned>* sinkEvents = nullptr;
std::atomic<int>* sinkTerminate = nullptr;
unsigned sinkInterruptBit = 0;
unsigned sinkTerminateBit = 0;
volatile sig_atomic_t sinkWakeFd = -1;

constexpr int kFlagSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGTSTP};

struct sigaction previous[_NSIG];
bool installed[_NSIG];

bool isFlagSignal(int sig) {
    return std::find(std::begin(kFlagSignals), std::end(kFlagSignals), sig) !=
           std::end(kFlagSignals);
}

// A signal the caller ignores (nohup, a background job) stays ignored.
bool ignoredByTheCaller(int sig) {
    struct sigaction old {};
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void wake(char code) {
    int fd = sinkWakeFd;
    if (fd < 0) return;
    int savedErrno = errno;
    ssize_t n = write(fd, &code, 1);  // a full pipe already wakes the reader
    (void)n;
    errno = savedErrno;
}

void onFlagSignal(int sig) {
    switch (sig) {
        case SIGINT:
            if (sinkEvents) sinkEvents->fetch_or(sinkInterruptBit);
            wake(kWakeInterrupt);
            break;
        case SIGTERM:
        case SIGHUP:
            if (sinkTerminate) {
                int none = 0;
                sinkTerminate->compare_exchange_strong(none, sig);
            }
            if (sinkEvents) sinkEvents->fetch_or(sinkTerminateBit);
            wake(kWakeTerminate);
            break;
        case SIGWINCH:
            wake(kWakeResize);
            break;
        case SIGCONT:
            wake(kWakeContinue);
            break;
        case SIGTSTP: {
            // Stopped from outside: give the shell its terminal back first.
            int savedErrno = errno;
            emergencyRestore();
            kill(getpid(), SIGSTOP);
            errno = savedErrno;
            break;
        }
        default:
            break;
    }
}

constexpr int kFatalFlags = SA_RESTART | SA_NODEFER | SA_RESETHAND;

void onFatalSignal(int sig) {
    if (holdBackWhileCreating(sig)) {
        // This delivery reset the handler: set it again for the signal's return.
        struct sigaction again {};
        again.sa_handler = onFatalSignal;
        sigemptyset(&again.sa_mask);
        again.sa_flags = kFatalFlags;
        sigaction(sig, &again, nullptr);
        return;
    }
    removeRememberedTemporary();
    emergencyRestore();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns (or at once: SA_NODEFER)
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    if (sigaction(sig, &action, &previous[sig]) == 0) installed[sig] = true;
}

}  // namespace

void installSignalHandlers(const SignalSinks& sinks) {
    sinkEvents = sinks.events;
    sinkTerminate = sinks.terminateSignal;
    sinkInterruptBit = sinks.interruptBit;
    sinkTerminateBit = sinks.terminateBit;
    sinkWakeFd = sinks.wakeFd;
    for (int sig : kFlagSignals) install(sig, onFlagSignal, SA_RESTART);
    install(SIGPIPE, SIG_IGN, 0);
    // A write past RLIMIT_FSIZE fails with EFBIG, reported as a full disk.
    install(SIGXFSZ, SIG_IGN, 0);
    // Every other signal that would end the program puts the terminal back first.
    for (int sig : endingSignals()) {
        if (sig == SIGPIPE || sig == SIGXFSZ || isFlagSignal(sig) || ignoredByTheCaller(sig))
            continue;
        install(sig, onFatalSignal, kFatalFlags);
    }
}

void removeSignalHandlers() {
    for (int sig = 1; sig < static_cast<int>(std::size(installed)); ++sig) {
        if (!installed[sig]) continue;
        sigaction(sig, &previous[sig], nullptr);
        installed[sig] = false;
    }
    sinkWakeFd = -1;
    sinkEvents = nullptr;
    sinkTerminate = nullptr;
}

}  // namespace keldran
