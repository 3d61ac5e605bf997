#include "plot/Picture.h"

#include <stdexcept>

#include "plot/PictureBackends.h"

namespace keldran::plot {

std::string renderPicture(const PlotDescription& plot, PictureFormat format, PictureSize size) {
    return renderPicture(plot, format, size, curvesOf(plot));
}

std::string renderPicture(const PlotDescription& plot, PictureFormat format, PictureSize size,
                          const CurveSource& curves) {
    if (!pictureSizeFits(size)) throw std::invalid_argument("picture size out of range");
    if (format == PictureFormat::Svg) return svgPicture(plot, size, curves);
    std::string bytes;
    cairoPicture(plot, format, size, curves, [&bytes](const unsigned char* data, size_t length) {
        bytes.append(reinterpret_cast<const char*>(data), length);
        return true;
    });
    return bytes;
}

}  // namespace keldran::plot
