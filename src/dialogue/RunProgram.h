// The dialogue as a whole: the terminal opened, the run, the terminal put back.
#pragma once

#include <string>

namespace keldran {

// Runs the dialogue on the standard streams; returns the exit status.
int runDialogue();

// What the screen shows while the window is smaller than 80 x 25.
std::string windowTooSmallText(int columns, int rows);

}  // namespace keldran
