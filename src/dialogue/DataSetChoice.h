// The dialogue that fixes the data set: the default directory from VEL or
// the directory entry, the listing of its header files, the confirmation,
// and the file-name entry.
#pragma once

#include <string>
#include <string_view>

#include "dialogue/RunState.h"

namespace keldran {

// Runs the dialogue until a data set is named; sets location and headerFileName.
// A failed listing raises a Failure with the trap armed (the not-found ending).
void chooseDataSet(RunState& state);

// "バイトが未使用です": bytes not in use.
inline constexpr std::string_view kFreeSpaceText =
    "\x83\x6F\x83\x43\x83\x67\x82\xAA\x96\xA2\x8E\x67\x97\x70\x82\xC5\x82\xB7";

}  // namespace keldran
