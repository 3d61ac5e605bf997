// The command-line mode: convert data sets or print their parameter reports
// without the dialogue.
#pragma once

namespace keldran {

// Called when the program has arguments; returns the exit status
// (0 all converted, 1 any failed, 2 usage error).
int runBatch(int argc, char** argv);

}  // namespace keldran
