// A stroke of many short lines drawn a band of rows at a time. cairo sorts
// the edges of a stroke's whole outline together, so that a curve that
// crosses itself often costs far more than its lines; each band given only
// the lines that reach it has the same edges in its rows, and so the same
// pixels, at a fraction of the sorting and the memory.
#pragma once

#include "plot/PictureCanvas.h"

namespace keldran::plot {

// Rows per band.
inline constexpr int kBandRows = 32;

// The lines of `path` whose ends come within `reach` of rows top to bottom,
// each joined to the one before where both are kept, started afresh where
// a line between them was left out. With `reach` beyond what a pen draws
// around a point (its cap or round join), the cut ends draw nothing in the
// band. Only moves and lines: other steps are left out.
Path bandOfPath(const Path& path, double top, double bottom, double reach);

}  // namespace keldran::plot
