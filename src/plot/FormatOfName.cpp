// The picture format a file name asks for: pure, so the command line can
// check its -o before anything draws.
#include <algorithm>
#include <cctype>

#include "plot/Picture.h"

namespace keldran::plot {

std::optional<PictureFormat> pictureFormatFor(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string extension(fileName.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "svg") return PictureFormat::Svg;
    if (extension == "png") return PictureFormat::Png;
    if (extension == "pdf") return PictureFormat::Pdf;
    return std::nullopt;
}

}  // namespace keldran::plot
