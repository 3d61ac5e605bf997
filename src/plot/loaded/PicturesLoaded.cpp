// Stands for plot/cairo/ in the program: PNG and PDF are drawn by the module
// keldran-pictures, loaded at the first such picture, so that no other run
// waits for cairo, Pango and their libraries to load. Only the C boundary of
// plot/module/PicturesModuleApi.h crosses to it.
#include <algorithm>
#include <exception>
#include <new>
#include <vector>

#include "platform/Modules.h"
#include "plot/PictureBackends.h"
#include "plot/module/PicturesModuleApi.h"

namespace keldran::plot {

namespace {

template <class Function>
Function* entry(const char* name) {
    std::string error;
    void* address = moduleSymbol("keldran-pictures", name, error);
    if (!address) throw PictureError("cannot load the picture module: " + error);
    return reinterpret_cast<Function*>(address);
}

KeldranPictureText textOf(const std::string& text) {
    return KeldranPictureText{text.data(), text.size()};
}

KeldranPictureLine lineOf(const PlotLine& line) {
    return KeldranPictureLine{line.slope, line.intercept, line.xFrom, line.xTo};
}

// The plot as the boundary's structs, pointing into `plot`.
struct PlotInC {
    std::vector<KeldranPictureSeries> series;
    std::vector<KeldranPictureCte> cteRanges;
    std::vector<KeldranPictureTg> glassTransitions;
    KeldranPicturePlot plot{};

    explicit PlotInC(const PlotDescription& from) {
        for (const PlotSeries& one : from.series)
            series.push_back(KeldranPictureSeries{textOf(one.label), one.colourIndex, one.x.data(),
                                                  one.y.data(),
                                                  std::min(one.x.size(), one.y.size())});
        for (const CteOverlay& range : from.cteRanges)
            cteRanges.push_back(
                KeldranPictureCte{range.xFrom, range.xTo, lineOf(range.fit), textOf(range.label)});
        for (const TgOverlay& tg : from.glassTransitions)
            glassTransitions.push_back(KeldranPictureTg{lineOf(tg.below), lineOf(tg.above), tg.x,
                                                        tg.y, textOf(tg.label), tg.colourIndex});
        plot = KeldranPicturePlot{
            textOf(from.title), textOf(from.xTitle),     textOf(from.yTitle),
            series.data(),      series.size(),           cteRanges.data(),
            cteRanges.size(),   glassTransitions.data(), glassTransitions.size()};
    }
};

// The sink's exceptions stay on this side of the boundary.
int passBytes(void* context, const unsigned char* bytes, size_t length) {
    try {
        return (*static_cast<const PictureSink*>(context))(bytes, length) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// The curves handed over one at a time; what the source throws is kept for
// this side of the boundary.
struct CurvesToModule {
    const CurveSource& curves;
    std::exception_ptr thrown;
};

int passCurve(void* context, size_t index, const double** x, const double** y, size_t* count) {
    auto& to = *static_cast<CurvesToModule*>(context);
    try {
        const PlotSeries& series = to.curves(index);
        *x = series.x.data();
        *y = series.y.data();
        *count = std::min(series.x.size(), series.y.size());
        return 0;
    } catch (...) {
        to.thrown = std::current_exception();
        return 1;
    }
}

}  // namespace

void cairoPicture(const PlotDescription& plot, PictureFormat format, PictureSize size,
                  const CurveSource& curves, const PictureSink& sink) {
    static KeldranDrawPicture* const draw = entry<KeldranDrawPicture>("keldranDrawPicture");
    PlotInC inC(plot);
    CurvesToModule to{curves, nullptr};
    char message[512] = "";
    int status =
        draw(&inC.plot, passCurve, &to,
             format == PictureFormat::Png ? KELDRAN_PICTURE_PNG : KELDRAN_PICTURE_PDF, size.width,
             size.height, passBytes, const_cast<PictureSink*>(&sink), message, sizeof message);
    if (to.thrown) std::rethrow_exception(to.thrown);
    if (status == KELDRAN_PICTURE_BAD_SIZE) throw std::invalid_argument(message);
    if (status != KELDRAN_PICTURE_DONE) throw PictureError(message);
}

int missingGlyphCount(std::string_view text) {
    static KeldranMissingGlyphCount* const count =
        entry<KeldranMissingGlyphCount>("keldranMissingGlyphCount");
    return count(text.data(), text.size());
}

void releasePictureFonts() {
    std::string error;
    // Nothing to release when no picture was drawn.
    if (void* address = moduleSymbol("keldran-pictures", "keldranReleasePictureFonts", error))
        reinterpret_cast<KeldranReleasePictureFonts*>(address)();
}

}  // namespace keldran::plot
