// The entries of the picture module (keldran-pictures): what the program
// loads when it draws a picture. No exception crosses them.
#include <exception>
#include <stdexcept>

#include "plot/Picture.h"

using keldran::plot::PictureFormat;
using keldran::plot::PictureSize;
using keldran::plot::PlotDescription;

extern "C" {

// 0 with the file's bytes; 1 with why cairo failed; 2 for a size out of range.
__attribute__((visibility("default"))) int keldranRenderPicture(const PlotDescription* plot,
                                                                int format, int width, int height,
                                                                std::string* bytes,
                                                                std::string* error) {
    try {
        *bytes = keldran::plot::renderPicture(*plot, static_cast<PictureFormat>(format),
                                              PictureSize{width, height});
        return 0;
    } catch (const std::invalid_argument& e) {
        *error = e.what();
        return 2;
    } catch (const std::exception& e) {
        *error = e.what();
        return 1;
    }
}

__attribute__((visibility("default"))) int keldranMissingGlyphCount(const char* text,
                                                                    size_t length) {
    try {
        return keldran::plot::missingGlyphCount(std::string_view(text, length));
    } catch (...) {
        return -1;
    }
}

__attribute__((visibility("default"))) void keldranReleasePictureFonts() {
    keldran::plot::releasePictureFonts();
}
}
