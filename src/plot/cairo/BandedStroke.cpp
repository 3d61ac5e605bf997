/*
 * Strokes a path on a cairo image in bands of kBandRows rows, shared among several threads.
 * strokeImageInBands checks that the caller's context can be reproduced, copies its pen and starts
 * the helpers, then draws alongside them. Bands hands out the bands through an atomic counter, and
 * strokeBand draws each with a surface and context of its own over the target's memory. A failure
 * on any thread is kept until the helpers are joined and is then thrown on the caller's thread.
 */
#include "plot/cairo/BandedStroke.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "plot/Picture.h"
#include "plot/PictureBands.h"

namespace keldran::plot {
namespace {

// What a band's own context copies from the caller's.
struct PenOfContext {
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
    double width = 1.0;
    double miterLimit = 10.0;
    double tolerance = 0.1;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
};

// The band contexts do not take over a matrix, so even a shift of half a pixel has to be refused
// here or the stroke would land elsewhere.
bool identityMatrix(cairo_t* cairo) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    return matrix.xx == 1.0 && matrix.yy == 1.0 && matrix.xy == 0.0 && matrix.yx == 0.0 &&
           matrix.x0 == 0.0 && matrix.y0 == 0.0;
}

// False where the source is not one colour or the pen dashes.
bool penOf(cairo_t* cairo, PenOfContext& pen) {
    // cairo_pattern_get_rgba fails for a gradient or a surface pattern, which serves as the test
    // for a single colour.
    if (cairo_get_dash_count(cairo) != 0 ||
        cairo_pattern_get_rgba(cairo_get_source(cairo), &pen.red, &pen.green, &pen.blue,
                               &pen.alpha) != CAIRO_STATUS_SUCCESS)
        return false;
    pen.width = cairo_get_line_width(cairo);
    pen.miterLimit = cairo_get_miter_limit(cairo);
    pen.tolerance = cairo_get_tolerance(cairo);
    pen.cap = cairo_get_line_cap(cairo);
    pen.join = cairo_get_line_join(cairo);
    pen.antialias = cairo_get_antialias(cairo);
    pen.op = cairo_get_operator(cairo);
    return true;
}

// Read from the caller's surface before the helpers start, so that they need no call on it.
struct Target {
    unsigned char* data;
    cairo_format_t format;
    int width;
    int height;
    int stride;
};

// Rows top to top + rows of the target, drawn as the whole image would
// draw them: the band's image starts at its first row, so every point
// moves up by a whole number of rows, which keeps its place in the pixel.
void strokeBand(const Target& target, const PenOfContext& pen, const std::vector<Rect>& clips,
                const Path& band, int top, int rows) {
    // Borrows the target's pixels, which destroying this surface does not free. The cast comes
    // before the product so that a large image does not overflow int.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        target.data + static_cast<ptrdiff_t>(top) * target.stride, target.format, target.width,
        rows, target.stride);
    cairo_t* cairo = cairo_create(surface);
    // Each cairo_clip narrows the clip before it, so nested boxes end up as their intersection, as
    // on the caller's context.
    for (const Rect& box : clips) {
        cairo_rectangle(cairo, box.left, box.top - top, box.width(), box.height());
        cairo_clip(cairo);
    }
    cairo_set_source_rgba(cairo, pen.red, pen.green, pen.blue, pen.alpha);
    cairo_set_operator(cairo, pen.op);
    cairo_set_antialias(cairo, pen.antialias);
    cairo_set_tolerance(cairo, pen.tolerance);
    cairo_set_line_width(cairo, pen.width);
    cairo_set_miter_limit(cairo, pen.miterLimit);
    cairo_set_line_cap(cairo, pen.cap);
    cairo_set_line_join(cairo, pen.join);
    // Other kinds of step are passed over, so the caller must hand in moves and lines only. In a
    // band starting at row 128, y 130.25 becomes 2.25.
    for (const Path::Step& step : band.steps()) {
        if (step.kind == Path::Kind::Move) cairo_move_to(cairo, step.x, step.y - top);
        if (step.kind == Path::Kind::Line) cairo_line_to(cairo, step.x, step.y - top);
    }
    cairo_stroke(cairo);
    cairo_surface_flush(surface);
    // A cairo context keeps its first error and ignores later drawing, so one check at the end
    // covers the calls above. The status is read before the context goes, and the throw waits
    // until both objects are released.
    const cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw PictureError(std::string("drawing: ") + cairo_status_to_string(status));
}

// The bands, taken one at a time by whichever thread is free; the first
// failure stops the others and is told.
class Bands {
  public:
    Bands(const Target& target, const PenOfContext& pen, const std::vector<Rect>& clips,
          const Path& path, double reach)
        : target_(target), pen_(pen), clips_(clips), path_(path), reach_(reach) {}

    void draw() {
        for (;;) {
            // fetch_add gives each caller a different number, so no band is drawn twice. Were a
            // band 64 rows, the third number taken would start at row 128.
            const int top = next_.fetch_add(1) * kBandRows;
            if (top >= target_.height || failed_.load()) return;
            try {
                // The path is cut for a full band even at the bottom of the image; just the
                // surface is shortened, so with 64 rows a band and a height of 150 the last has
                // 22.
                const Path band = bandOfPath(path_, top, top + kBandRows, reach_);
                if (!band.empty())
                    strokeBand(target_, pen_, clips_, band, top,
                               std::min(kBandRows, target_.height - top));
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is stored
                // here. The first one is kept; the others finish the band in hand and stop at the
                // next check.
                std::lock_guard<std::mutex> guard(lock_);
                if (!thrown_) thrown_ = std::current_exception();
                failed_ = true;
            }
        }
    }

    void rethrow() const {
        // Reads thrown_ without the lock, so call it only after the helpers are joined.
        if (thrown_) std::rethrow_exception(thrown_);
    }

  private:
    // Held by reference and shared by the threads, so these have to outlive the last draw and stay
    // unchanged until then.
    const Target& target_;
    const PenOfContext& pen_;
    const std::vector<Rect>& clips_;
    const Path& path_;
    const double reach_;
    std::atomic<int> next_{0};
    std::atomic<bool> failed_{false};
    std::mutex lock_;
    std::exception_ptr thrown_;
};

}  // namespace

bool strokeImageInBands(cairo_t* cairo, const Path& path, const std::vector<Rect>& clips,
                        double reach, unsigned threads) {
    cairo_surface_t* surface = cairo_get_target(cairo);
    PenOfContext pen;
    // Checked before anything is drawn, so on false the caller can still stroke the path in the
    // ordinary way.
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || !identityMatrix(cairo) ||
        !penOf(cairo, pen))
        return false;
    // Finishes cairo's pending drawing before the threads write to the pixels directly.
    cairo_surface_flush(surface);
    const Target target{
        cairo_image_surface_get_data(surface), cairo_image_surface_get_format(surface),
        cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
        cairo_image_surface_get_stride(surface)};
    if (!target.data) return false;
    Bands bands(target, pen, clips, path, reach);
    // Rounds up, so that rows left over at the bottom get a band too.
    const unsigned bandCount = static_cast<unsigned>((target.height + kBandRows - 1) / kBandRows);
    std::vector<std::thread> helpers;
    // Reserved before the first thread starts: a failed allocation while the vector grew would
    // destroy running threads, which ends the program.
    helpers.reserve(std::min(threads, bandCount));
    // Counts from 1 because the caller's thread is one of those allowed: 4 threads and 3 bands
    // make 2 helpers. With 0 or 1 the caller draws alone.
    for (unsigned i = 1; i < std::min(threads, bandCount); ++i) {
        try {
            helpers.emplace_back([&bands] { bands.draw(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers: the bands get drawn all the same
        }
    }
    bands.draw();
    // The helpers use locals of this function, so they must end before it returns. draw stores its
    // exceptions, so this line is reached after a failure too.
    for (std::thread& helper : helpers) helper.join();
    // The pixels were changed without this surface's knowledge, and cairo has to be told before it
    // draws on it again.
    cairo_surface_mark_dirty(surface);
    // Leaves the context without a path, as cairo_stroke would.
    cairo_new_path(cairo);
    bands.rethrow();
    return true;
}

}  // namespace keldran::plot
