// Who draws each picture format: SVG is written by our own writer in every
// build; PNG and PDF are drawn with cairo, which the program reaches through
// the module keldran-pictures (plot/loaded/) or does without (plot/without/).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "plot/Picture.h"

namespace keldran::plot {

std::string svgPicture(const PlotDescription& plot, PictureSize size, const CurveSource& curves);

// Takes the file's bytes as they are made; false stops the picture.
using PictureSink = std::function<bool(const unsigned char* bytes, size_t length)>;

// PNG or PDF into the sink; throws PictureError when cairo fails (a sink
// that stops it included) or is not in this build.
void cairoPicture(const PlotDescription& plot, PictureFormat format, PictureSize size,
                  const CurveSource& curves, const PictureSink& sink);

}  // namespace keldran::plot
