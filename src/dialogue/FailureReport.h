#pragma once

#include <string>

#include "dialogue/RunState.h"
#include "ground/Failure.h"

namespace keldran {

// The report of an untrapped failure, in white: message, line label, module
// and code location; then files closed and the closing key prompt. The
// caller then ends the run with status 0.
void showFailureReport(RunState& state, const Failure& failure);

// After "*Break*" has been written: files closed, the closing key prompt.
void finishBreak(RunState& state);

// The closing key prompt, only when keyboard and screen are both the terminal.
void waitExitKey(Console& console);

// "2852  " or "[No line number]  ", as the report shows the failing step.
std::string lineLabelText(const Failure& failure);
// The code location as XXXX:XXXX, upper-case hexadecimal.
std::string locationText(uint32_t location);

}  // namespace keldran
