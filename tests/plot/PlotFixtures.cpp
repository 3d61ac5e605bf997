/*
 * Builds straight-line plots for the tests and turns PNG bytes back into pixels they can question.
 * readPng feeds the bytes to cairo through a read callback and copies the surface into an
 * RgbImage; the colour checks and findFrame then work on that copy alone. Linking this code in
 * also registers a global test environment that releases the picture fonts after the tests have
 * run.
 */
#include "plot/PlotFixtures.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "plot/Picture.h"

namespace keldran::test {
namespace {

struct PngSource {
    const std::string* bytes;
    size_t offset = 0;
};

// cairo expects the full length or an error, never a short read, so a truncated PNG ends in a
// failed surface status.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* source = static_cast<PngSource*>(closure);
    if (source->offset + length > source->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, source->bytes->data() + source->offset, length);
    source->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

int channel(uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

bool near(uint32_t pixel, int red, int green, int blue) {
    return std::abs(channel(pixel, 16) - red) < 40 && std::abs(channel(pixel, 8) - green) < 40 &&
           std::abs(channel(pixel, 0) - blue) < 40;
}

// The font caches go at the end of the run, so that the sanitizer build
// reports our leaks and not the libraries' caches.
class ReleaseFontsAtEnd : public testing::Environment {
  public:
    void TearDown() override { plot::releasePictureFonts(); }
};

// The initializer does the registering; the variable itself is not read. googletest takes
// ownership of the environment and deletes it.
[[maybe_unused]] testing::Environment* const kReleaseFonts =
    testing::AddGlobalTestEnvironment(new ReleaseFontsAtEnd);

}  // namespace

plot::PlotSeries straightSeries(double x0, double y0, double x1, double y1, int count,
                                int colourIndex) {
    plot::PlotSeries series;
    series.colourIndex = colourIndex;
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 makes t reach 1 at the last point: five points get 0, 0.25, 0.5,
        // 0.75 and 1. A single point would divide by zero, so it sits at the start.
        double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        series.x.push_back(x0 + (x1 - x0) * t);
        series.y.push_back(y0 + (y1 - y0) * t);
    }
    return series;
}

plot::PlotDescription risingLinePlot() {
    plot::PlotDescription plot;
    plot.title = "Rising line";
    plot.xTitle = "T / K";
    plot.yTitle = "ΔL / µm";
    plot.series.push_back(straightSeries(300.0, 0.0, 500.0, 40.0, 1000));
    return plot;
}

bool RgbImage::isDark(int x, int y) const {
    uint32_t pixel = at(x, y);
    return channel(pixel, 16) < 0x60 && channel(pixel, 8) < 0x60 && channel(pixel, 0) < 0x60;
}

bool RgbImage::isCurveBlue(int x, int y) const {
    return near(at(x, y), 0x00, 0x72, 0xB2);
}

bool RgbImage::isCurveVermillion(int x, int y) const {
    return near(at(x, y), 0xD5, 0x5E, 0x00);
}

bool RgbImage::isWhite(int x, int y) const {
    return (at(x, y) & 0xFFFFFF) == 0xFFFFFF;
}

RgbImage readPng(const std::string& bytes) {
    PngSource source{&bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readBytes, &source);
    RgbImage image;
    // On failure cairo returns an error surface and not null, so it can be asked for its status
    // and destroyed like a good one.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        ADD_FAILURE() << "not a PNG: " << cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return image;
    }
    cairo_surface_flush(surface);
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < image.height; ++y) {
        // The stride is in bytes and may be larger than 4 * width, so each row is found from it.
        // The mask drops the top byte, which holds no colour.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) image.pixels.push_back(row[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(surface);
    return image;
}

FoundFrame findFrame(const RgbImage& image) {
    FoundFrame frame;
    for (int y = 0; y < image.height; ++y) {
        int dark = 0;
        for (int x = 0; x < image.width; ++x) dark += image.isDark(x, y);
        // A row counts when at least half of it is dark. The first one fixes top and later ones
        // move bottom; with none, both stay -1.
        if (dark * 2 < image.width) continue;
        if (frame.top < 0) frame.top = y;
        frame.bottom = y;
    }
    for (int x = 0; x < image.width; ++x) {
        int dark = 0;
        for (int y = 0; y < image.height; ++y) dark += image.isDark(x, y);
        if (dark * 2 < image.height) continue;
        if (frame.left < 0) frame.left = x;
        frame.right = x;
    }
    return frame;
}

}  // namespace keldran::test
