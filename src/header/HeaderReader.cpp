#include "header/HeaderReader.h"

namespace keldran {

void decodeHeader(const uint8_t (&)[kHeaderRecordSize], MeasurementHeader&) {}

void readHeader(RunState& state, const std::string&) { clearScreen(state.console); }

void showParameterReport(Console&, const MeasurementHeader&) {}

}  // namespace keldran
