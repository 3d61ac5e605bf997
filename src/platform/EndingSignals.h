// The signals whose default action ends the process (terminate, or core
// dump), the real-time ones included: every one a handler must catch to put
// the terminal back and leave no temporary file. SIGKILL and SIGSTOP cannot
// be caught; the stop and ignore signals do not end the process.
#pragma once

#include <vector>

namespace keldran {

std::vector<int> endingSignals();

}  // namespace keldran
