// CTE ranges and glass transitions drawn in black and grey, so that they read
// as marks on the data in any series colour.
#include <algorithm>
#include <cmath>
#include <vector>

#include "plot/PictureDrawing.h"
#include "plot/PictureText.h"

namespace keldran::plot {
namespace {

constexpr double kDeviceLimit = 1e6;

double held(double device) {
    return std::clamp(device, -kDeviceLimit, kDeviceLimit);
}

void strokeLine(cairo_t* cairo, const PlotLine& line, const PictureLayout& layout) {
    double points[2][2];
    double ends[2] = {line.xFrom, line.xTo};
    for (int i = 0; i < 2; ++i) {
        double x = std::clamp(ends[i], layout.x.low, layout.x.high);
        points[i][0] = held(layout.x(x));
        points[i][1] = held(layout.y(line.slope * x + line.intercept));
    }
    if (!std::isfinite(points[0][1] + points[1][1] + points[0][0] + points[1][0])) return;
    cairo_move_to(cairo, points[0][0], points[0][1]);
    cairo_line_to(cairo, points[1][0], points[1][1]);
    cairo_stroke(cairo);
}

void setDash(cairo_t* cairo, double on, double off) {
    double pattern[2] = {on, off};
    cairo_set_dash(cairo, pattern, 2, 0.0);
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const Rect& box, const Rect& frame) {
    return box.left >= frame.left && box.right <= frame.right && box.top >= frame.top &&
           box.bottom <= frame.bottom;
}

// The first candidate inside the frame clear of the labels placed so far;
// the first candidate when none is.
Rect placeBox(const std::vector<Rect>& candidates, const std::vector<Rect>& placed,
              const Rect& frame) {
    for (const Rect& box : candidates) {
        bool clear = std::none_of(placed.begin(), placed.end(),
                                  [&](const Rect& other) { return overlaps(box, other); });
        if (clear && inside(box, frame)) return box;
    }
    return candidates.front();
}

Rect boxAt(double left, double top, const TextLayout& text, double margin) {
    return Rect{left, top, left + text.width() + 2.0 * margin, top + text.height() + 2.0 * margin};
}

void drawBoxedLabel(cairo_t* cairo, const TextLayout& text, const Rect& box, double margin) {
    cairo_set_source_rgba(cairo, 1.0, 1.0, 1.0, 0.85);
    cairo_rectangle(cairo, box.left, box.top, box.width(), box.height());
    cairo_fill(cairo);
    cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
    text.draw(cairo, box.left + margin, box.top + margin);
}

std::vector<Rect> cteCandidates(const CteOverlay& range, const TextLayout& text,
                                const PictureLayout& layout, double margin) {
    double middle = (layout.x(range.xFrom) + layout.x(range.xTo)) / 2.0;
    double width = text.width() + 2.0 * margin;
    double left = std::clamp(middle - width / 2.0, layout.frame.left + margin,
                             std::max(layout.frame.right - margin - width, layout.frame.left));
    std::vector<Rect> candidates;
    for (int row = 0; row < 4; ++row) {
        double top = layout.frame.top + layout.style.tickLength + margin +
                     row * (text.height() + 3.0 * margin);
        candidates.push_back(boxAt(left, top, text, margin));
    }
    return candidates;
}

std::vector<Rect> tgCandidates(const TgOverlay& tg, const TextLayout& text,
                               const PictureLayout& layout, double margin) {
    double x = held(layout.x(tg.x));
    double y = held(layout.y(tg.y));
    double gap = layout.style.font * 0.8;
    double width = text.width() + 2.0 * margin;
    double height = text.height() + 2.0 * margin;
    return {boxAt(x + gap, y + gap, text, margin), boxAt(x - gap - width, y + gap, text, margin),
            boxAt(x + gap, y - gap - height, text, margin),
            boxAt(x - gap - width, y - gap - height, text, margin)};
}

}  // namespace

void drawCteShading(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout) {
    cairo_set_source_rgba(cairo, 0.45, 0.45, 0.45, 0.15);
    for (const CteOverlay& range : plot.cteRanges) {
        double from = held(layout.x(std::min(range.xFrom, range.xTo)));
        double to = held(layout.x(std::max(range.xFrom, range.xTo)));
        if (!std::isfinite(from) || !std::isfinite(to)) continue;
        cairo_rectangle(cairo, from, layout.frame.top, to - from, layout.frame.height());
        cairo_fill(cairo);
    }
}

void drawOverlayLines(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout) {
    const PictureStyle& style = layout.style;
    cairo_save(cairo);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_BUTT);
    cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
    cairo_set_line_width(cairo, style.lineWidth * 1.2);
    setDash(cairo, style.font * 0.6, style.font * 0.3);
    for (const CteOverlay& range : plot.cteRanges) strokeLine(cairo, range.fit, layout);

    cairo_set_source_rgb(cairo, 0.3, 0.3, 0.3);
    cairo_set_line_width(cairo, style.lineWidth);
    setDash(cairo, style.font * 0.3, style.font * 0.25);
    for (const TgOverlay& tg : plot.glassTransitions) {
        strokeLine(cairo, tg.below, layout);
        strokeLine(cairo, tg.above, layout);
    }

    cairo_set_dash(cairo, nullptr, 0, 0.0);
    cairo_set_line_width(cairo, style.lineWidth * 1.5);
    for (const TgOverlay& tg : plot.glassTransitions) {
        double x = held(layout.x(tg.x));
        double y = held(layout.y(tg.y));
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        cairo_new_sub_path(cairo);
        cairo_arc(cairo, x, y, style.font * 0.4, 0.0, 2.0 * M_PI);
        cairo_set_source_rgb(cairo, 1.0, 1.0, 1.0);
        cairo_fill_preserve(cairo);
        cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
}

void drawOverlayLabels(cairo_t* cairo, const PlotDescription& plot, const PictureLayout& layout,
                       const std::vector<Rect>& taken) {
    double margin = layout.style.font * 0.2;
    std::vector<Rect> placed = taken;
    for (const TgOverlay& tg : plot.glassTransitions) {
        if (!std::isfinite(tg.x) || !std::isfinite(tg.y)) continue;
        TextLayout text(cairo, tg.label, layout.style.font);
        if (text.empty()) continue;
        placed.push_back(placeBox(tgCandidates(tg, text, layout, margin), placed, layout.frame));
        drawBoxedLabel(cairo, text, placed.back(), margin);
    }
    for (const CteOverlay& range : plot.cteRanges) {
        if (!std::isfinite(range.xFrom) || !std::isfinite(range.xTo)) continue;
        TextLayout text(cairo, range.label, layout.style.font);
        if (text.empty()) continue;
        placed.push_back(
            placeBox(cteCandidates(range, text, layout, margin), placed, layout.frame));
        drawBoxedLabel(cairo, text, placed.back(), margin);
    }
}

}  // namespace keldran::plot
