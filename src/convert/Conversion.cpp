#include "convert/Conversion.h"

namespace keldran {

void openConversionFiles(RunState& state) { state.trapArmed = false; }
SamplePoint readSamplePoint(RunState&, int16_t n) { return SamplePoint{n, 0, 0, 0}; }
void writeCommaFile(RunState&) {}
void writeTabFile(RunState&) {}
void closeAllFiles(RunState&) {}
int16_t chooseOutputKind(Console&) { return 1; }

}  // namespace keldran
