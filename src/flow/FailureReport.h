#pragma once

#include "flow/Failure.h"
#include "flow/RunState.h"

namespace keldran {

// The report of an untrapped failure: message, details, files closed, the
// closing key prompt. The caller then ends the run with status 0.
void showFailureReport(RunState& state, const Failure& failure);

// After "*Break*" has been written: files closed, the closing key prompt.
void finishBreak(RunState& state);

// The closing key prompt, only when keyboard and screen are both the terminal.
void waitExitKey(Console& console);

}  // namespace keldran
