// A long stroke on a cairo image drawn a band of rows at a time
// (plot/PictureBands.h), the bands shared among a few threads. Each band is
// drawn into an image of its own over the band's rows of the target, so
// that no two threads touch the same cairo object or pixel.
#pragma once

#include <cairo.h>

#include <vector>

#include "plot/PictureCanvas.h"

namespace keldran::plot {

// Strokes `path` (moves and lines only) with the pen, tolerance and
// antialiasing set on `cairo`, whose target is an image and whose matrix
// is the identity, inside `clips` (the clip set on `cairo`, which cairo
// does not tell as rectangles where they fall between pixels); false, with
// nothing drawn, where that is not so. At most `threads` threads draw, the
// caller's among them. `reach` is how far the pen draws around a point.
// Throws PictureError when cairo fails.
bool strokeImageInBands(cairo_t* cairo, const Path& path, const std::vector<Rect>& clips,
                        double reach, unsigned threads);

}  // namespace keldran::plot
