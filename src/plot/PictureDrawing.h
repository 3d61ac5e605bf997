// The one drawing routine of the pictures, for any canvas.
#pragma once

#include <optional>
#include <vector>

#include "plot/ColumnDecimation.h"
#include "plot/PictureCanvas.h"
#include "plot/PictureLayout.h"
#include "plot/PlotDescription.h"

namespace keldran::plot {

// Draws the whole plot onto a width x height area of the canvas.
void drawPlot(Canvas& canvas, const PlotDescription& plot, double width, double height);
// The same with the curves from `curves`, each drawn as it comes, of which
// `outline` holds what CurveSource says.
void drawPlot(Canvas& canvas, const PlotDescription& outline, const CurveSource& curves,
              double width, double height);

// The analysis marks: CTE ranges under the curves, their fits, the Tg
// tangents and markers over them, and their labels (PictureOverlays.cpp).
void drawCteShading(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout);
void drawOverlayLines(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout);

// The places each Tg label may take, and which of them would hide a point
// of a curve; the curves are looked at as they are drawn.
class TgLabelPlaces {
  public:
    TgLabelPlaces(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout);
    void lookAt(const PlotSeries& series);

    struct Place {
        Rect box;
        bool hidesData = false;
    };
    // Per Tg, its candidates in the order of preference; none for a Tg
    // without a finite place or a label.
    const std::vector<std::vector<Place>>& places() const { return places_; }

  private:
    const PictureLayout& layout_;
    std::vector<std::vector<Place>> places_;
};

// The labels keep clear of the boxes already taken and, where they can, of
// the curves.
void drawOverlayLabels(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout,
                       const std::vector<Rect>& taken, const TgLabelPlaces& tgPlaces);

// The legend's box goes in the corner of the frame that the curves leave
// freest; none with fewer than two series (PictureLegend.cpp). The curves are
// counted as they are drawn.
class LegendCorners {
  public:
    LegendCorners(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout);
    void count(const std::vector<DevicePoint>& curve);
    std::optional<Rect> freest() const;

  private:
    std::vector<Rect> corners_;  // upper left first: the free corner of a rising curve
    long counts_[4] = {0, 0, 0, 0};
};
void drawLegend(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout,
                const Rect& box);

inline constexpr Rgb kBlack{0.0, 0.0, 0.0};
inline constexpr Rgb kWhite{1.0, 1.0, 1.0};

}  // namespace keldran::plot
