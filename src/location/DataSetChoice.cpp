/*
 * Clears the screen, shows the banner, sets trapArmed and selects the fixed SAMPLE data set.
 */
#include "location/DataSetChoice.h"

namespace keldran {

void chooseDataSet(RunState& state) {
    clearScreen(state.console);
    showBanner(state.console);
    state.trapArmed = true;
    state.location = DataSetLocation{"", "", "SAMPLE"};
    state.headerFileName = "SAMPLE.DM";
}

}  // namespace keldran
