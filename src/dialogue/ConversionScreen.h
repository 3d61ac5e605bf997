// The conversion of the chosen data set with the screen echo of every sample,
// and the menu that chooses its layout.
#pragma once

#include <cstdint>

#include "dialogue/RunState.h"

namespace keldran {

// Switches the failure trap off, names the three files (outputFileName is the
// ".TMA" name, its base name spelt as the header file on the disk has it) and
// opens them: both channel files read-only, then the output (a new file under
// a temporary name, see OutputFile). A missing channel file is failure
// 53, raised before the output exists, so a failed open leaves no new file.
void openConversionFiles(RunState& state);
// The output in state.layout (1: header line, comma columns; 2: tab
// columns), for samples 1 to MeasDataPoint, each sample echoed before its
// line is written.
void writeOutputFile(RunState& state);
// Closes the channel files and the output file, writing out what is buffered,
// and renames the output onto its name. A failure while flushing travels up
// once; the files are closed and the output put in place all the same.
void closeAllFiles(RunState& state);

}  // namespace keldran
