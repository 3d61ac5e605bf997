// The one drawing routine of the pictures, for any canvas.
#pragma once

#include <optional>
#include <vector>

#include "plot/PictureCanvas.h"
#include "plot/PictureLayout.h"
#include "plot/PlotDescription.h"

namespace keldran::plot {

// Draws the whole plot onto a width x height area of the canvas.
void drawPlot(Canvas& canvas, const PlotDescription& plot, double width, double height);

// The analysis marks: CTE ranges under the curves, their fits, the Tg
// tangents and markers over them, and their labels (PictureOverlays.cpp).
void drawCteShading(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout);
void drawOverlayLines(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout);
// The labels keep clear of the boxes already taken.
void drawOverlayLabels(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout,
                       const std::vector<Rect>& taken);

// The legend's box, in the corner of the frame that the curves leave freest;
// none with fewer than two series (PictureLegend.cpp).
std::optional<Rect> legendBox(Canvas& canvas, const PlotDescription& plot,
                              const PictureLayout& layout);
void drawLegend(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout,
                const Rect& box);

inline constexpr Rgb kBlack{0.0, 0.0, 0.0};
inline constexpr Rgb kWhite{1.0, 1.0, 1.0};

}  // namespace keldran::plot
