// A cairo image as PNG bytes: cairo's own writer tries every row filter at
// zlib's default level, which took longer than drawing the whole picture.
// Here the rows are filtered Up and compressed by zlib in pieces on a few
// threads, joined into one stream in libpng's chunks. The pixels are the
// same; only the compression differs.
#pragma once

#include <cairo.h>

#include "plot/PictureBackends.h"

namespace keldran::plot {

// An RGB24 image surface, flushed, into the sink; throws PictureError when
// libpng fails or the sink stops it.
void writePng(cairo_surface_t* image, const PictureSink& sink);

}  // namespace keldran::plot
