// The command line: `keldran COMMAND [OPTIONS] FILE.DM...`, and the older
// `keldran [-l 1|2] [-o DIR] FILE.DM...` and `keldran --info FILE.DM...`.
#pragma once

namespace keldran {

// Called when the program has arguments; returns the exit status
// (0 everything done, 1 any data set failed, 2 usage error).
int runCommandLine(int argc, char** argv);

}  // namespace keldran
