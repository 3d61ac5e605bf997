#include <csignal>

#include "batch/BatchMode.h"
#include "flow/RunState.h"
#include "platform/RealTerminal.h"

int main(int argc, char** argv) {
    if (argc > 1) return keldran::runBatch(argc, argv);
    int status;
    int endingSignal;
    {
        auto port = keldran::openTerminal();
        keldran::RunState state;
        state.console.port = port.get();
        status = keldran::runProgram(state);
        endingSignal = state.endingSignal;
        port->present(state.console.screen);
    }
    if (endingSignal != 0) {
        // Ended by SIGTERM or SIGHUP: the terminal is back; die of the signal.
        std::signal(endingSignal, SIG_DFL);
        std::raise(endingSignal);
    }
    return status;
}
