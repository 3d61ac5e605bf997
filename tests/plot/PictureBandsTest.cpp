// A stroke drawn a band of rows at a time, on one thread or on several,
// gives the very pixels of the whole stroke, with cairo itself drawing both.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "plot/PictureBands.h"
#include "plot/cairo/BandedStroke.h"

namespace keldran::plot {
namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

// A recorded-like noisy curve that crosses itself, tall spikes through many
// bands, and lines broken by moves, ends that fall on band edges among them.
Path noisyCurve() {
    // The seed is fixed, so each call returns the same path and a failure can be repeated.
    std::mt19937 random(30);
    std::normal_distribution<double> noise(0.0, 0.8);
    Path path;
    path.moveTo(20.0, 380.0);
    // A step moves about 0.09 px across while the noise spreads by 0.8 px, so the line keeps
    // turning back over itself. The leg ends near (565, 27), which is where the next one starts,
    // so no move is needed between them. The second leg then runs back left to about (60, 177) and
    // crosses the first.
    for (int i = 0; i < 6000; ++i)
        path.lineTo(20.0 + i / 11.0 + noise(random), 380.0 - i / 17.0 + noise(random));
    for (int i = 0; i < 3000; ++i)
        path.lineTo(560.0 - i / 6.0 + noise(random), 27.0 + i / 20.0 + noise(random));
    return path;
}

Path spikesAndBreaks() {
    Path path;
    for (int i = 0; i < 40; ++i) {
        double x = 10.0 + i * 14.0;
        path.moveTo(x, 390.0);
        path.lineTo(x + 3.0, 5.0 + i);
        path.lineTo(x + 6.0, 64.0);  // ends on band edges
        path.lineTo(x + 9.0, 96.0 + 0.5 * i);
        // For i = 0, 3, 6 and so on, the last line starts afresh at (x + 10, 200). For the other
        // spikes it carries on from the point at x + 9. The path so holds both joined corners and
        // loose ends with round caps.
        if (i % 3 == 0) path.moveTo(x + 10.0, 200.0);
        path.lineTo(x + 12.0, 31.9);
    }
    return path;
}

struct Setting {
    const char* name;
    Path path;
    double width;
    bool clipped;  // to a frame on half pixels, as the plot's
};

// Edges on half pixels cover their border pixels only partly, so the bands must match the clip's
// blended edges as well as its position.
const Rect kFrame{30.5, 20.5, 547.5, 360.5};

// The whole stroke, or with `threads`, the stroke in bands.
std::vector<unsigned char> drawn(const Setting& setting, unsigned threads = 0) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 1.0, 1.0, 1.0);
    // White goes on before any clip is set; otherwise the pixels outside the frame would not be
    // painted.
    cairo_paint(cairo);
    std::vector<Rect> clips;
    if (setting.clipped) {
        cairo_rectangle(cairo, kFrame.left, kFrame.top, kFrame.width(), kFrame.height());
        cairo_clip(cairo);
        clips.push_back(kFrame);
    }
    cairo_set_source_rgb(cairo, 0.0, 0x72 / 255.0, 0xB2 / 255.0);
    cairo_set_line_width(cairo, setting.width);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    if (threads > 0) {
        // Colour, pen width, caps and joins reach the bands only through `cairo`, so they have to
        // be set before this call. The path, the clips and a reach of one pixel more than the
        // pen's width (2.9 for the 1.9 pen) are handed over separately.
        EXPECT_TRUE(strokeImageInBands(cairo, setting.path, clips, setting.width + 1.0, threads));
    } else {
        // Replaying moves and lines is enough here, since the paths of the settings hold no
        // circles.
        for (const Path::Step& step : setting.path.steps()) {
            if (step.kind == Path::Kind::Move) cairo_move_to(cairo, step.x, step.y);
            if (step.kind == Path::Kind::Line) cairo_line_to(cairo, step.x, step.y);
        }
        cairo_stroke(cairo);
    }
    // An error sticks to a cairo context, so one check after the drawing also catches a failure in
    // an earlier call.
    EXPECT_EQ(cairo_status(cairo), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The pixel data belongs to the surface, so it is copied out before the surface is destroyed.
    std::vector<unsigned char> bytes(data,
                                     data + cairo_image_surface_get_stride(surface) * kHeight);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    return bytes;
}

TEST(PictureBandsTest, AStrokeInBandsHasTheWholeStrokesPixels) {
    const Setting settings[] = {{"noisy curve", noisyCurve(), 1.9, true},
                                {"noisy curve, unclipped", noisyCurve(), 1.9, false},
                                {"spikes and breaks", spikesAndBreaks(), 1.9, true},
                                {"spikes, a wide pen", spikesAndBreaks(), 12.0, false}};
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        const std::vector<unsigned char> whole = drawn(setting);
        // An empty path leaves a plain white image. Without this check, two strokes that both drew
        // nothing would count as equal.
        EXPECT_TRUE(whole != drawn(Setting{setting.name, Path(), setting.width, false}));
        // A mismatch with one thread points to the cutting into bands, while one that shows only
        // with 4 or 64 points to the sharing of work between threads.
        for (unsigned threads : {1u, 4u, 64u}) {
            SCOPED_TRACE(threads);
            EXPECT_TRUE(drawn(setting, threads) == whole);
        }
    }
}

// What the bands cannot copy is left to the caller's one stroke.
TEST(PictureBandsTest, AStrokeTheBandsCannotDrawIsLeftToTheCaller) {
    struct Case {
        const char* name;
        void (*set)(cairo_t*);
    };
    const Case cases[] = {
        {"a dash pattern",
         [](cairo_t* cairo) {
             const double dash[] = {4.0, 2.0};
             cairo_set_dash(cairo, dash, 2, 0.0);
         }},
        {"a moved matrix", [](cairo_t* cairo) { cairo_translate(cairo, 0.0, 0.5); }},
        {"a gradient",
         [](cairo_t* cairo) {
             cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, 0.0, 10.0, 0.0);
             cairo_set_source(cairo, gradient);
             // cairo_set_source holds a reference of its own, so this gives up only the one from
             // creating the gradient.
             cairo_pattern_destroy(gradient);
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
        cairo_t* cairo = cairo_create(surface);
        one.set(cairo);
        // The result is false when the stroke is left undone, and the caller must then stroke the
        // path itself.
        EXPECT_FALSE(strokeImageInBands(cairo, spikesAndBreaks(), {}, 3.0, 4));
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
    }
    // A recording surface keeps drawing operations instead of an array of pixels, so there are no
    // rows to divide among bands.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
    cairo_t* cairo = cairo_create(recording);
    EXPECT_FALSE(strokeImageInBands(cairo, spikesAndBreaks(), {}, 3.0, 4));
    cairo_destroy(cairo);
    cairo_surface_destroy(recording);
}

TEST(PictureBandsTest, ABandKeepsOnlyTheLinesThatReachItJoinedWhereTheyFollow) {
    Path path;
    path.moveTo(0.0, 0.0);
    path.lineTo(1.0, 10.0);
    path.lineTo(2.0, 100.0);  // reaches 40 to 60
    path.lineTo(3.0, 110.0);
    path.moveTo(4.0, 50.0);
    path.lineTo(5.0, 51.0);
    path.circle(6.0, 50.0, 2.0);
    path.lineTo(7.0, 50.0);  // after a circle: left out
    // With a reach of 2, the band takes lines that touch y from 38 to 62. The line from y = 10 to
    // 100 crosses it, though both ends lie outside, and so opens with a move to its start at x =
    // 1. The lines from 0 to 10 and from 100 to 110 miss it. Each step has an x of its own, so
    // kind and x are enough to identify it.
    const Path band = bandOfPath(path, 40.0, 60.0, 2.0);
    std::vector<std::pair<Path::Kind, double>> steps;
    for (const Path::Step& step : band.steps()) steps.emplace_back(step.kind, step.x);
    EXPECT_EQ(steps, (std::vector<std::pair<Path::Kind, double>>{{Path::Kind::Move, 1.0},
                                                                 {Path::Kind::Line, 2.0},
                                                                 {Path::Kind::Move, 4.0},
                                                                 {Path::Kind::Line, 5.0}}));
    // The path goes no lower than y = 110, well short of 198, so the band comes back empty.
    EXPECT_TRUE(bandOfPath(path, 200.0, 232.0, 2.0).empty());
}

}  // namespace
}  // namespace keldran::plot
