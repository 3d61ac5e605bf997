/*
 * Copies the lines of a path that can touch a band of rows into a new path.
 */
#include "plot/PictureBands.h"

#include <algorithm>

namespace keldran::plot {

Path bandOfPath(const Path& path, double top, double bottom, double reach) {
    const std::vector<Path::Step>& steps = path.steps();
    Path band;
    bool joined = false;
    for (size_t i = 1; i < steps.size(); ++i) {
        const Path::Step& from = steps[i - 1];
        const Path::Step& to = steps[i];
        const bool line = to.kind == Path::Kind::Line &&
                          (from.kind == Path::Kind::Move || from.kind == Path::Kind::Line);
        // Tests the line's whole span of rows: one from y 0 to 100 is kept for rows 32 to 64
        // though neither end lies there.
        if (!line || std::max(from.y, to.y) + reach < top ||
            std::min(from.y, to.y) - reach > bottom) {
            joined = false;
            continue;
        }
        // Without this move, lineTo would draw across the steps left out.
        if (!joined) band.moveTo(from.x, from.y);
        band.lineTo(to.x, to.y);
        joined = true;
    }
    return band;
}

}  // namespace keldran::plot
