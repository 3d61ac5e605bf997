// Stands for plot/Picture*.cpp in a build without cairo and Pango
// (KELDRAN_PICTURES off, as for Windows): the text plots stay, and a
// picture asked for is refused with the reason.
#include "plot/Picture.h"

namespace keldran::plot {

std::optional<PictureFormat> pictureFormatFor(std::string_view) {
    return std::nullopt;
}

std::string renderPicture(const PlotDescription&, PictureFormat, PictureSize) {
    throw PictureError("this build was made without cairo and Pango, which draw the pictures");
}

int missingGlyphCount(std::string_view) {
    return 0;
}

void releasePictureFonts() {}

}  // namespace keldran::plot
