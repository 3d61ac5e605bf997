/*
 * Checks the picture's size, then hands the plot to the SVG writer or to cairo. Both string forms
 * end in writePicture with a sink that appends to a string, so the check and the choice of backend
 * sit in one place.
 */
#include "plot/Picture.h"

#include <stdexcept>

#include "plot/PictureBackends.h"

namespace keldran::plot {

std::string renderPicture(const PlotDescription& plot, PictureFormat format, PictureSize size) {
    return renderPicture(plot, format, size, curvesOf(plot));
}

std::string renderPicture(const PlotDescription& plot, PictureFormat format, PictureSize size,
                          const CurveSource& curves) {
    std::string bytes;
    writePicture(plot, format, size, curves, [&bytes](const unsigned char* data, size_t length) {
        bytes.append(reinterpret_cast<const char*>(data), length);
        return true;
    });
    return bytes;
}

void writePicture(const PlotDescription& plot, PictureFormat format, PictureSize size,
                  const CurveSource& curves, const PictureSink& sink) {
    // Checked before any drawing, so a refused size sends the sink nothing. At width 32767 a
    // height of 3051 fits, 3052 does not.
    if (!pictureSizeFits(size)) throw std::invalid_argument("picture size out of range");
    if (format == PictureFormat::Svg) {
        svgPicture(plot, size, curves, &sink);
        return;
    }
    cairoPicture(plot, format, size, curves, sink);
}

}  // namespace keldran::plot
