// A background painted on a thread of its own gives the pixels of cairo's
// own paint, also once more is drawn over it with cairo.
#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

#include "plot/cairo/ImageFill.h"

namespace keldran::plot {
namespace {

std::vector<unsigned char> drawnOver(bool filledAside, const Rgb& colour) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 97, 61);
    cairo_t* cairo = cairo_create(image);
    if (filledAside) {
        ImageFill fill(image, colour);
        EXPECT_TRUE(fill.finish());
    } else {
        cairo_set_source_rgb(cairo, colour.red, colour.green, colour.blue);
        cairo_paint(cairo);
    }
    // Half-covering and translucent paint, which reads what lies below.
    cairo_set_source_rgba(cairo, 0.0, 0x72 / 255.0, 0xB2 / 255.0, 0.4);
    cairo_set_line_width(cairo, 2.3);
    cairo_move_to(cairo, 3.2, 55.7);
    cairo_line_to(cairo, 90.1, 4.4);
    cairo_stroke(cairo);
    cairo_rectangle(cairo, 10.5, 20.25, 40.0, 13.0);
    cairo_fill(cairo);
    cairo_surface_flush(image);
    std::vector<unsigned char> pixels;
    const unsigned char* data = cairo_image_surface_get_data(image);
    for (int y = 0; y < 61; ++y) {
        for (int x = 0; x < 97; ++x) {
            const unsigned char* pixel = data + y * cairo_image_surface_get_stride(image) + 4 * x;
            pixels.insert(pixels.end(), pixel, pixel + 3);  // the fourth byte is unused
        }
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(image);
    return pixels;
}

TEST(ImageFillTest, APaintAsideGivesCairosOwnPixels) {
    for (const Rgb& colour : {Rgb{1.0, 1.0, 1.0}, Rgb{0.2, 0.5, 0.9}, Rgb{0.0, 0.0, 0.0}}) {
        SCOPED_TRACE(colour.green);
        EXPECT_TRUE(drawnOver(true, colour) == drawnOver(false, colour));
    }
}

}  // namespace
}  // namespace keldran::plot
