// How many threads a picture's parallel steps take, the caller's among them.
#pragma once

#include <algorithm>
#include <thread>

namespace keldran::plot {

// A plot's bands and its PNG's pieces are a few dozen: four threads do them
// in a third of the time where the cores are free, and cost little more
// where they are not.
inline unsigned pictureThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

}  // namespace keldran::plot
