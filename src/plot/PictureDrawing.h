// The one drawing routine of the pictures, for any cairo surface.
#pragma once

#include <cairo.h>

#include <optional>
#include <vector>

#include "plot/PictureLayout.h"
#include "plot/PlotDescription.h"

namespace keldran::plot {

// Draws the whole plot onto a width x height area of the context.
void drawPlot(cairo_t* cairo, const PlotDescription& plot, double width, double height);

// The analysis marks: CTE ranges under the curves, their fits, the Tg
// tangents and markers over them, and their labels (PictureOverlays.cpp).
void drawCteShading(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout);
void drawOverlayLines(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout);
// The labels keep clear of the boxes already taken.
void drawOverlayLabels(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout,
                       const std::vector<Rect>& taken);

// The legend's box, in the corner of the frame that the curves leave freest;
// none with fewer than two series (PictureLegend.cpp).
std::optional<Rect> legendBox(cairo_t* cairo, const PlotDescription& plot,
                              const PictureLayout& layout);
void drawLegend(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout,
                const Rect& box);

}  // namespace keldran::plot
