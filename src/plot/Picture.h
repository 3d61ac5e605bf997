// Plot pictures as file bytes: SVG from our own writer, PNG or PDF drawn
// with cairo. The bytes come back in memory, so that the caller writes them
// through a temporary file and a rename.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "plot/PlotDescription.h"

namespace keldran::plot {

enum class PictureFormat { Svg, Png, Pdf };

// Pixels for SVG and PNG, points for PDF.
struct PictureSize {
    int width = 1200;
    int height = 800;
};

inline constexpr int kSmallestPictureSide = 16;
inline constexpr int kLargestPictureSide = 32767;  // cairo's limit for images
// 400 MB of image at 4 bytes a pixel: beyond it a picture costs more than it shows.
inline constexpr long long kLargestPicturePixels = 100'000'000;

inline bool pictureSizeFits(PictureSize size) {
    auto fits = [](int side) {
        return side >= kSmallestPictureSide && side <= kLargestPictureSide;
    };
    return fits(size.width) && fits(size.height) &&
           static_cast<long long>(size.width) * size.height <= kLargestPicturePixels;
}

// cairo could not make the picture (no memory, a failed stream), or this
// build has no cairo for the format asked.
class PictureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The format a file name's extension names (".svg", ".png", ".pdf", in any
// letter case); none for any other name.
std::optional<PictureFormat> pictureFormatFor(std::string_view fileName);

// The complete file. Each side of the size must lie within
// kSmallestPictureSide..kLargestPictureSide and the whole within
// kLargestPicturePixels (std::invalid_argument if not).
// Throws PictureError when cairo fails or is missing.
std::string renderPicture(const PlotDescription& plot, PictureFormat format, PictureSize size = {});
// The same with the curves from `curves`, each drawn as it comes, of which
// `outline` holds what CurveSource says. What the source throws goes through.
std::string renderPicture(const PlotDescription& outline, PictureFormat format, PictureSize size,
                          const CurveSource& curves);

// Takes the file's bytes as they are made; false stops the picture.
using PictureSink = std::function<bool(const unsigned char* bytes, size_t length)>;

// The same file passed to `sink` as it is made, so that no format holds a
// long document whole; PictureError when the sink stops it.
void writePicture(const PlotDescription& outline, PictureFormat format, PictureSize size,
                  const CurveSource& curves, const PictureSink& sink);

// Characters of the text for which no installed font of the pictures' family
// list has a glyph (they would show as boxes): 0 when a kanji title will show.
int missingGlyphCount(std::string_view text);

// Frees the font caches that Pango and fontconfig keep for the whole process,
// so that a leak checker at exit sees none of them. For the end of a program
// (or of a test run): no text may be drawn after it.
void releasePictureFonts();

}  // namespace keldran::plot
