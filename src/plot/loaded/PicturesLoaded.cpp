// Stands for plot/Picture*.cpp in the program: the pictures are drawn by the
// module keldran-pictures, loaded at the first picture, so that no other run
// waits for cairo, Pango and their libraries to load.
#include "platform/Modules.h"
#include "plot/Picture.h"

namespace keldran::plot {

namespace {

template <class Function>
Function* entry(const char* name) {
    std::string error;
    void* address = moduleSymbol("keldran-pictures", name, error);
    if (!address) throw PictureError("cannot load the picture module: " + error);
    return reinterpret_cast<Function*>(address);
}

}  // namespace

std::string renderPicture(const PlotDescription& plot, PictureFormat format, PictureSize size) {
    using Render = int(const PlotDescription*, int, int, int, std::string*, std::string*);
    static Render* const render = entry<Render>("keldranRenderPicture");
    std::string bytes;
    std::string error;
    switch (render(&plot, static_cast<int>(format), size.width, size.height, &bytes, &error)) {
        case 0:
            return bytes;
        case 2:
            throw std::invalid_argument(error);
        default:
            throw PictureError(error);
    }
}

int missingGlyphCount(std::string_view text) {
    using Count = int(const char*, size_t);
    static Count* const count = entry<Count>("keldranMissingGlyphCount");
    return count(text.data(), text.size());
}

void releasePictureFonts() {
    std::string error;
    // Nothing to release when no picture was drawn.
    if (void* address = moduleSymbol("keldran-pictures", "keldranReleasePictureFonts", error))
        reinterpret_cast<void (*)()>(address)();
}

}  // namespace keldran::plot
