#pragma once

#include <cstdint>
#include <string>

#include "flow/RunState.h"

namespace keldran {

constexpr int kHeaderRecordSize = 256;

// Decodes one record into `header`; Resolution is set from TMAmode 1 or 2
// and otherwise left as it was.
void decodeHeader(const uint8_t (&record)[kHeaderRecordSize], MeasurementHeader& header);

// Opens the existing header file read-only, clears the screen, reads and
// decodes record 1 and closes the file. Failures travel up.
void readHeader(RunState& state, const std::string& headerFileName);

void showParameterReport(Console& console, const MeasurementHeader& header);

}  // namespace keldran
