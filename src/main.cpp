#include <csignal>

#include "batch/BatchMode.h"
#include "flow/RunState.h"
#include "platform/RealTerminal.h"

int main(int argc, char** argv) {
    if (argc > 1) return keldran::runBatch(argc, argv);
    int status;
    {
        auto port = keldran::openTerminal();
        keldran::RunState state;
        state.console.port = port.get();
        status = keldran::runProgram(state);
        port->present(state.console.screen);
    }
    if (status > 128) {
        // Ended by SIGTERM or SIGHUP: the terminal is back; die of the signal.
        std::signal(status - 128, SIG_DFL);
        std::raise(status - 128);
    }
    return status;
}
