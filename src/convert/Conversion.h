#pragma once

#include <cstdint>

#include "flow/RunState.h"

namespace keldran {

struct SamplePoint {
    int16_t number = 0;
    float timeSec = 0;
    float temperatureK = 0;
    float lengthUm = 0;
};

void openConversionFiles(RunState& state);
SamplePoint readSamplePoint(RunState& state, int16_t n);
void writeCommaFile(RunState& state);
void writeTabFile(RunState& state);
// Closes the channel files and the output file, writing out what is buffered.
// A failure while flushing travels up once; the files are closed all the same.
void closeAllFiles(RunState& state);

int16_t chooseOutputKind(Console& console);

}  // namespace keldran
