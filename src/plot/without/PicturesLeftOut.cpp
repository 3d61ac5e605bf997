// Stands for plot/cairo/ in a build without cairo and Pango (KELDRAN_PICTURES
// off, as for Windows): SVG and the text plots stay, and a PNG or PDF asked
// for is refused with the reason.
#include "plot/PictureBackends.h"

namespace keldran::plot {

void cairoPicture(const PlotDescription&, PictureFormat, PictureSize, const CurveSource&,
                  const PictureSink&) {
    throw PictureError("this build was made without cairo and Pango, which draw PNG and PDF");
}

int missingGlyphCount(std::string_view) {
    return 0;
}

void releasePictureFonts() {}

}  // namespace keldran::plot
