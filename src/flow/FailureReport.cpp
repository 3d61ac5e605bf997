#include "flow/FailureReport.h"

#include "convert/Conversion.h"

namespace keldran {

void showFailureReport(RunState& state, const Failure&) {
    emptyLine(state.console);
    writeLine(state.console, "failure");
    closeAllFiles(state);
    waitExitKey(state.console);
}

void finishBreak(RunState& state) {
    closeAllFiles(state);
    waitExitKey(state.console);
}

void waitExitKey(Console&) {}

}  // namespace keldran
