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
// decodes record 1 and closes the file. Failures travel up: a missing file
// is failure 53 (76 when its directory or drive is missing), raised before
// the screen is cleared; the file is never created or written.
void readHeader(RunState& state, const std::string& headerFileName);

// The 18 lines of the header's parameters at the cursor, ending in colour 7.
// A derivative-time code beyond the single range raises failure 6 after
// "   RecorderDerivativeTime=" has been written.
void showParameterReport(Console& console, const MeasurementHeader& header);

}  // namespace keldran
