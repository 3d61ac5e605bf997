#pragma once

#include "flow/RunState.h"

namespace keldran {

// Runs the dialogue until a data set is named; sets location and headerFileName.
void chooseDataSet(RunState& state);

}  // namespace keldran
