#include "platform/EndingSignals.h"

#include <csignal>

namespace keldran {

namespace {

bool endsTheProcessByDefault(int sig) {
    switch (sig) {
        case SIGKILL:  // cannot be caught
        case SIGSTOP:
        case SIGTSTP:  // stop, not end
        case SIGTTIN:
        case SIGTTOU:
        case SIGCHLD:  // ignored by default
        case SIGURG:
        case SIGWINCH:
        case SIGCONT:
            return false;
        default:
            return true;
    }
}

}  // namespace

std::vector<int> endingSignals() {
    std::vector<int> signals;
    // Numbers the C library keeps for itself (below SIGRTMIN) cannot be
    // handled; sigaction refuses them, which does no harm.
    for (int sig = 1; sig <= SIGRTMAX; ++sig)
        if (endsTheProcessByDefault(sig)) signals.push_back(sig);
    return signals;
}

}  // namespace keldran
