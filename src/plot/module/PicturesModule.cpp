// The entries of the picture module (keldran-pictures): what the program
// loads when it draws a PNG or a PDF. Every entry catches all: no exception
// leaves the module.
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include "plot/PictureBackends.h"
#include "plot/module/PicturesModuleApi.h"

namespace keldran::plot {
namespace {

std::string textOf(const KeldranPictureText& text) {
    return text.length ? std::string(text.bytes, text.length) : std::string();
}

PlotLine lineOf(const KeldranPictureLine& line) {
    return PlotLine{line.slope, line.intercept, line.xFrom, line.xTo};
}

PlotDescription plotOf(const KeldranPicturePlot& in) {
    PlotDescription plot;
    plot.title = textOf(in.title);
    plot.xTitle = textOf(in.xTitle);
    plot.yTitle = textOf(in.yTitle);
    for (size_t i = 0; i < in.seriesCount; ++i) {
        const KeldranPictureSeries& series = in.series[i];
        plot.series.push_back(PlotSeries{textOf(series.label),
                                         series.colourIndex,
                                         {series.x, series.x + series.count},
                                         {series.y, series.y + series.count}});
    }
    for (size_t i = 0; i < in.cteCount; ++i) {
        const KeldranPictureCte& range = in.cteRanges[i];
        plot.cteRanges.push_back(
            CteOverlay{range.xFrom, range.xTo, lineOf(range.fit), textOf(range.label)});
    }
    for (size_t i = 0; i < in.tgCount; ++i) {
        const KeldranPictureTg& tg = in.glassTransitions[i];
        plot.glassTransitions.push_back(TgOverlay{lineOf(tg.below), lineOf(tg.above), tg.x, tg.y,
                                                  textOf(tg.label), tg.colourIndex});
    }
    return plot;
}

void tell(const char* reason, char* message, size_t messageSize) {
    if (!message || messageSize == 0) return;
    size_t length = std::min(std::strlen(reason), messageSize - 1);
    std::memcpy(message, reason, length);
    message[length] = '\0';
}

// The caller's curves, one at a time, in a series of our own.
class CurvesFromCaller {
  public:
    CurvesFromCaller(const PlotDescription& outline, KeldranPictureCurve* curve, void* context)
        : outline_(outline), curve_(curve), context_(context) {}

    const PlotSeries& operator()(size_t index) {
        if (!curve_) return outline_.series[index];
        const double* x = nullptr;
        const double* y = nullptr;
        size_t count = 0;
        if (curve_(context_, index, &x, &y, &count) != 0)
            throw PictureError("the curve of " + outline_.series[index].label + " was not given");
        current_.label = outline_.series[index].label;
        current_.colourIndex = outline_.series[index].colourIndex;
        current_.x.assign(x, x + (x && y ? count : 0));
        current_.y.assign(y, y + (x && y ? count : 0));
        return current_;
    }

  private:
    const PlotDescription& outline_;
    KeldranPictureCurve* curve_;
    void* context_;
    PlotSeries current_;
};

// A picture's threads (its bands, the pieces of its PNG, the background)
// would each take a memory pool of the C library of their own, and each
// pool keeps the peak of what a band's stroke needed: a plot of a thousand
// curves took half as much memory again as one. Two pools keep it flat.
void shareMemoryPools() {
    static const bool shared = mallopt(M_ARENA_MAX, 2) == 1;
    (void)shared;
}

int render(const KeldranPicturePlot* plot, KeldranPictureCurve* curve, void* curveContext,
           int format, int width, int height, KeldranPictureSink* sink, void* sinkContext,
           char* message, size_t messageSize) {
    shareMemoryPools();
    PictureSize size{width, height};
    if (!pictureSizeFits(size) ||
        (format != KELDRAN_PICTURE_PNG && format != KELDRAN_PICTURE_PDF)) {
        tell("picture size out of range", message, messageSize);
        return KELDRAN_PICTURE_BAD_SIZE;
    }
    try {
        const PlotDescription outline = plotOf(*plot);
        CurvesFromCaller curves(outline, curve, curveContext);
        cairoPicture(outline,
                     format == KELDRAN_PICTURE_PNG ? PictureFormat::Png : PictureFormat::Pdf, size,
                     std::ref(curves), [&](const unsigned char* bytes, size_t length) {
                         return sink(sinkContext, bytes, length) == 0;
                     });
        return KELDRAN_PICTURE_DONE;
    } catch (const std::exception& e) {
        tell(e.what(), message, messageSize);
    } catch (...) {
        tell("the picture failed", message, messageSize);
    }
    return KELDRAN_PICTURE_FAILED;
}

}  // namespace
}  // namespace keldran::plot

extern "C" {

__attribute__((visibility("default"))) int keldranDrawPicture(
    const KeldranPicturePlot* plot, KeldranPictureCurve* curve, void* curveContext, int format,
    int width, int height, KeldranPictureSink* sink, void* sinkContext, char* message,
    size_t messageSize) {
    return keldran::plot::render(plot, curve, curveContext, format, width, height, sink,
                                 sinkContext, message, messageSize);
}

__attribute__((visibility("default"))) int keldranMissingGlyphCount(const char* text,
                                                                    size_t length) {
    try {
        return keldran::plot::missingGlyphCount(std::string_view(text, length));
    } catch (...) {
        return -1;
    }
}

__attribute__((visibility("default"))) void keldranReleasePictureFonts(void) {
    try {
        keldran::plot::releasePictureFonts();
    } catch (...) {
    }
}
}

// The entries have the types the boundary declares.
[[maybe_unused]] static KeldranDrawPicture* const kDrawEntry = keldranDrawPicture;
[[maybe_unused]] static KeldranMissingGlyphCount* const kCountEntry = keldranMissingGlyphCount;
[[maybe_unused]] static KeldranReleasePictureFonts* const kReleaseEntry =
    keldranReleasePictureFonts;
