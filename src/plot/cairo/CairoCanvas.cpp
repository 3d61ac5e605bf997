/*
 * Draws the canvas's shapes and text on a cairo context. Before drawing, settle waits for a
 * background that may still be being painted; paintAll handles that background itself, since it
 * may make the paint needless. Paint and pen are set on the context for each shape, and long
 * curves are handed on to strokeImageInBands. Measuring and drawing text share one store of
 * layouts, and the clip boxes are kept beside cairo's own clip for the banded strokes.
 */
#include "plot/cairo/CairoCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plot/cairo/BandedStroke.h"
#include "plot/cairo/PictureThreads.h"

namespace keldran::plot {
namespace {

constexpr size_t kBandedFromSteps = 2048;

// The banded stroke passes over rectangles and circles, so a path holding one must be kept from it
// or the shape would be missing.
bool onlyLines(const Path& path) {
    return std::all_of(path.steps().begin(), path.steps().end(), [](const Path::Step& step) {
        return step.kind == Path::Kind::Move || step.kind == Path::Kind::Line;
    });
}

}  // namespace

const TextLayout& CairoCanvas::layoutOf(std::string_view text, const TextStyle& style) {
    // The key holds everything the layout is built from. A further style value that changes the
    // layout has to join it, or texts in different styles would share one.
    auto key = std::make_tuple(std::string(text), style.size, style.bold);
    auto found = layouts_.find(key);
    if (found == layouts_.end()) {
        // Built before the entry is added, so a constructor that throws leaves no empty entry. Map
        // entries do not move, so the reference returned stays good while the canvas lives.
        auto layout = std::make_unique<TextLayout>(cairo_, text, style.size, style.bold);
        found = layouts_.emplace(std::move(key), std::move(layout)).first;
    }
    return *found->second;
}

TextExtent CairoCanvas::measureText(std::string_view text, const TextStyle& style) {
    const TextLayout& layout = layoutOf(text, style);
    return TextExtent{layout.width(), layout.height(), layout.empty()};
}

// Adds to the context's current path without clearing it, relying on the fill or stroke before to
// have left it empty.
void CairoCanvas::trace(const Path& path) {
    for (const Path::Step& step : path.steps()) {
        switch (step.kind) {
            case Path::Kind::Move:
                cairo_move_to(cairo_, step.x, step.y);
                break;
            case Path::Kind::Line:
                cairo_line_to(cairo_, step.x, step.y);
                break;
            case Path::Kind::Rectangle:
                cairo_rectangle(cairo_, step.x, step.y, step.width, step.height);
                break;
            case Path::Kind::Circle:
                // Without a new sub-path cairo_arc would join the previous point to the circle
                // with a line. The circle's radius is in step.width.
                cairo_new_sub_path(cairo_);
                cairo_arc(cairo_, step.x, step.y, step.width, 0.0, 2.0 * M_PI);
                break;
        }
    }
}

void CairoCanvas::setPaint(const Paint& paint) {
    cairo_set_source_rgba(cairo_, paint.colour.red, paint.colour.green, paint.colour.blue,
                          paint.alpha);
}

void CairoCanvas::setPen(const Pen& pen) {
    setPaint(pen.paint);
    cairo_set_line_width(cairo_, pen.width);
    cairo_set_line_cap(cairo_,
                       pen.cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cairo_, pen.roundJoins ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    if (pen.dashOn > 0.0) {
        double pattern[2] = {pen.dashOn, pen.dashOff};
        cairo_set_dash(cairo_, pattern, 2, 0.0);
    } else {
        // The context keeps its dash from one stroke to the next, so a solid pen has to switch it
        // off.
        cairo_set_dash(cairo_, nullptr, 0, 0.0);
    }
}

void CairoCanvas::settle() {
    if (!background_) return;
    background_->finish();
    // Cleared so that later drawing does not wait again.
    background_ = nullptr;
}

void CairoCanvas::paintAll(const Rgb& colour) {
    // Taken out of the member first, so the background is dealt with once whichever way this goes.
    // finish comes before the colour test, so its work is over even when the colours differ and
    // the paint below covers it.
    if (ImageFill* background = std::exchange(background_, nullptr)) {
        const Rgb& painted = background->colour();
        if (background->finish() && painted.red == colour.red && painted.green == colour.green &&
            painted.blue == colour.blue)
            return;
    }
    cairo_set_source_rgb(cairo_, colour.red, colour.green, colour.blue);
    cairo_paint(cairo_);
}

void CairoCanvas::fill(const Path& path, const Paint& paint) {
    settle();
    setPaint(paint);
    trace(path);
    cairo_fill(cairo_);
}

// A long curve on an image goes a band at a time (plot/cairo/BandedStroke.h):
// the cut ends lie more than a pen's width from the band. A dash pattern or
// a mitre could reach further, and a PDF keeps its one path.
bool CairoCanvas::strokeInBands(const Path& path, const Pen& pen) {
    if (path.steps().size() < kBandedFromSteps || pen.dashOn > 0.0 || !pen.roundJoins ||
        !onlyLines(path))
        return false;
    // The pen covers half its width on either side of the line, so this reach leaves room to
    // spare: a pen 2 wide covers 1 and is given 3.
    return strokeImageInBands(cairo_, path, clips_, pen.width + 1.0, pictureThreads());
}

void CairoCanvas::stroke(const Path& path, const Pen& pen) {
    settle();
    // Has to come before strokeInBands, which leads to the pen being read back from the context.
    // When that returns false, the same pen serves the ordinary stroke.
    setPen(pen);
    if (strokeInBands(path, pen)) return;
    trace(path);
    cairo_stroke(cairo_);
}

void CairoCanvas::fillAndStroke(const Path& path, const Paint& paint, const Pen& pen) {
    settle();
    setPaint(paint);
    trace(path);
    // Keeps the path for the stroke. The pen is set only after the fill, because both use the
    // context's one source colour.
    cairo_fill_preserve(cairo_);
    setPen(pen);
    cairo_stroke(cairo_);
}

void CairoCanvas::drawText(std::string_view text, const TextStyle& style, const TextPlace& place,
                           const Rgb& colour) {
    settle();
    const TextLayout& layout = layoutOf(text, style);
    cairo_set_source_rgb(cairo_, colour.red, colour.green, colour.blue);
    if (place.turned) {
        layout.drawTurned(cairo_, place.x, place.y, place.xAlign, place.yAlign);
    } else {
        layout.draw(cairo_, place.x, place.y, place.xAlign, place.yAlign);
    }
}

void CairoCanvas::beginClip(const Rect& box) {
    settle();
    // Saves the state so that endClip can bring back the wider clip. The box is stored as given,
    // fractions included, because a banded stroke has to set the same edges again.
    cairo_save(cairo_);
    cairo_rectangle(cairo_, box.left, box.top, box.width(), box.height());
    cairo_clip(cairo_);
    clips_.push_back(box);
}

void CairoCanvas::endClip() {
    // Must pair with a beginClip, since cairo_restore without a save puts the context into an
    // error state. The box is dropped along with the clip to keep the two in step.
    cairo_restore(cairo_);
    if (!clips_.empty()) clips_.pop_back();
}

}  // namespace keldran::plot
