// The header of the chosen data set: read, then shown as the parameter report.
#pragma once

#include <string>

#include "console/Console.h"
#include "dataset/MeasurementHeader.h"
#include "dialogue/RunState.h"

namespace keldran {

// Opens the existing header file read-only, clears the screen, reads and
// decodes record 1 into state.header and closes the file. A missing file is
// failure 53 (76 when its directory or drive is missing), raised before the
// screen is cleared; the file is never created or written.
void readHeader(RunState& state, const std::string& headerFileName);

// The 18 lines of the header's parameters at the cursor, ending in colour 7.
// A derivative-time code beyond the single range raises failure 6 after
// "   RecorderDerivativeTime=" has been written.
void showParameterReport(Console& console, const MeasurementHeader& header);

}  // namespace keldran
