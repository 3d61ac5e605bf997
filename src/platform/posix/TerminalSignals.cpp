#include "platform/TerminalSignals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "console/TerminalPort.h"
#include "platform/TerminalMode.h"

namespace keldran {

namespace {

std::atomic<unsigned>* sinkEvents = nullptr;
std::atomic<int>* sinkTerminate = nullptr;
volatile sig_atomic_t sinkWakeFd = -1;

// Signals whose default action ends the program without putting the terminal back.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGQUIT, SIGTRAP,
                                 SIGSYS,  SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM};
constexpr int kFlagSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGTSTP};

struct sigaction previous[65];
bool installed[65];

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
            if (sinkEvents) sinkEvents->fetch_or(kInterruptPending);
            wake(kWakeInterrupt);
            break;
        case SIGTERM:
        case SIGHUP:
            if (sinkTerminate) {
                int none = 0;
                sinkTerminate->compare_exchange_strong(none, sig);
            }
            if (sinkEvents) sinkEvents->fetch_or(kTerminateRequest);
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

void onFatalSignal(int sig) {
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
    sinkWakeFd = sinks.wakeFd;
    for (int sig : kFlagSignals) install(sig, onFlagSignal, SA_RESTART);
    for (int sig : kFatalSignals)
        install(sig, onFatalSignal, SA_RESTART | SA_NODEFER | SA_RESETHAND);
    install(SIGPIPE, SIG_IGN, 0);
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
