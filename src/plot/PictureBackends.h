// Who draws each picture format: SVG is written by our own writer in every
// build; PNG and PDF are drawn with cairo, which the program reaches through
// the module keldran-pictures (plot/loaded/) or does without (plot/without/).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "plot/Picture.h"

namespace keldran::plot {

// The document, or with a sink, the document passed to it as it is made (and
// nothing returned).
std::string svgPicture(const PlotDescription& plot, PictureSize size, const CurveSource& curves,
                       const PictureSink* sink = nullptr);

// PNG or PDF into the sink; throws PictureError when cairo fails (a sink
// that stops it included) or is not in this build.
void cairoPicture(const PlotDescription& plot, PictureFormat format, PictureSize size,
                  const CurveSource& curves, const PictureSink& sink);

}  // namespace keldran::plot
