// CTE ranges and glass transitions drawn in black and grey dashes, so that
// they read as marks on the data in any series colour; a Tg's label takes
// its curve's colour and a place where it hides none of the curves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "plot/PictureDrawing.h"
#include "plot/PlotPalette.h"

namespace keldran::plot {
namespace {

constexpr double kDeviceLimit = 1e6;

// An infinity becomes the limit of its sign, while a NaN compares false with both limits and comes
// back as NaN. A finite test after held() therefore screens out NaN alone.
double held(double device) {
    return std::clamp(device, -kDeviceLimit, kDeviceLimit);
}

// Each end's x is cut to the axis range first and y is worked out at the cut x, so a shortened
// line keeps its slope. With y = 2x + 1 from 0 to 50 on an axis of 10 to 40, the ends become (10,
// 21) and (40, 81). A line wholly beyond one side shrinks to a single point on that side.
void strokeLine(Canvas& canvas, const PlotLine& line, const PictureLayout& layout, const Pen& pen) {
    double points[2][2];
    double ends[2] = {line.xFrom, line.xTo};
    for (int i = 0; i < 2; ++i) {
        double x = std::clamp(ends[i], layout.x.low, layout.x.high);
        points[i][0] = held(layout.x(x));
        points[i][1] = held(layout.y(line.slope * x + line.intercept));
    }
    // Each value is within the device limit, so the sum cannot overflow and is non-finite only
    // when one of them is NaN.
    if (!std::isfinite(points[0][1] + points[1][1] + points[0][0] + points[1][0])) return;
    Path path;
    path.moveTo(points[0][0], points[0][1]);
    path.lineTo(points[1][0], points[1][1]);
    canvas.stroke(path, pen);
}

// Strict comparisons: boxes that merely share an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Inclusive, so a box that touches the frame from within still counts.
bool inside(const Rect& box, const Rect& frame) {
    return box.left >= frame.left && box.right <= frame.right && box.top >= frame.top &&
           box.bottom <= frame.bottom;
}

// The first candidate inside the frame clear of the labels placed so far
// (and of the curves, where one is); the first candidate when none is.
template <class Candidate, class BoxOf, class HidesData>
Rect placeBox(const std::vector<Candidate>& candidates, const std::vector<Rect>& placed,
              const Rect& frame, BoxOf boxOf, HidesData hidesData) {
    const auto fits = [&](const Rect& box) {
        return inside(box, frame) &&
               std::none_of(placed.begin(), placed.end(),
                            [&](const Rect& other) { return overlaps(box, other); });
    };
    // The order of the candidates is the order of preference: the first that meets every condition
    // wins.
    for (const Candidate& candidate : candidates)
        if (fits(boxOf(candidate)) && !hidesData(candidate)) return boxOf(candidate);
    // The second pass gives up only the condition on hidden data and still keeps to the frame and
    // off the other labels.
    for (const Candidate& candidate : candidates)
        if (fits(boxOf(candidate))) return boxOf(candidate);
    // Reached when nothing fits, so a label is drawn even where it overlaps another; the list must
    // hold at least one candidate.
    return boxOf(candidates.front());
}

// The margin goes on both sides, hence twice: a text of 40 by 12 with margin 2 gives a box of 44
// by 16.
Rect boxAt(double left, double top, const TextExtent& text, double margin) {
    return Rect{left, top, left + text.width + 2.0 * margin, top + text.height + 2.0 * margin};
}

void drawBoxedLabel(Canvas& canvas, const std::string& label, const PictureLayout& layout,
                    const Rect& box, double margin, const Rgb& colour = kBlack) {
    Path path;
    path.rectangle(box);
    canvas.fill(path, Paint{kWhite, 0.85});
    canvas.drawText(label, {layout.style.font}, {box.left + margin, box.top + margin}, colour);
}

std::vector<Rect> cteCandidates(const CteOverlay& range, const TextExtent& text,
                                const PictureLayout& layout, double margin) {
    double middle = (layout.x(range.xFrom) + layout.x(range.xTo)) / 2.0;
    double width = text.width + 2.0 * margin;
    double left = std::clamp(middle - width / 2.0, layout.frame.left + margin,
                             std::max(layout.frame.right - margin - width, layout.frame.left));
    std::vector<Rect> candidates;
    // Four rows from the top of the frame down, all at the same left edge. The step is the box
    // height plus one margin: with a text height of 12 and margin 2 the boxes are 16 high and 18
    // apart, leaving 2 between rows.
    for (int row = 0; row < 4; ++row) {
        double top = layout.frame.top + layout.style.tickLength + margin +
                     row * (text.height + 3.0 * margin);
        candidates.push_back(boxAt(left, top, text, margin));
    }
    return candidates;
}

std::vector<Rect> tgCandidates(const TgOverlay& tg, const TextExtent& text,
                               const PictureLayout& layout, double margin) {
    double x = held(layout.x(tg.x));
    double y = held(layout.y(tg.y));
    // Wider than the marker that drawOverlayLines() draws, whose radius is 0.4 of the font size:
    // at size 10 the box starts 8 away on each axis and the circle's radius is 4.
    double gap = layout.style.font * 0.8;
    double width = text.width + 2.0 * margin;
    double height = text.height + 2.0 * margin;
    // In order of preference, with y growing downwards: below right, below left, above right,
    // above left.
    return {boxAt(x + gap, y + gap, text, margin), boxAt(x - gap - width, y + gap, text, margin),
            boxAt(x + gap, y - gap - height, text, margin),
            boxAt(x - gap - width, y - gap - height, text, margin)};
}

}  // namespace

void drawCteShading(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout) {
    for (const CteOverlay& range : plot.cteRanges) {
        // The ends may come in either order; sorting them keeps the rectangle's left edge from
        // lying right of its right one.
        double from = held(layout.x(std::min(range.xFrom, range.xTo)));
        double to = held(layout.x(std::max(range.xFrom, range.xTo)));
        if (!std::isfinite(from) || !std::isfinite(to)) continue;
        Path path;
        path.rectangle(Rect{from, layout.frame.top, to, layout.frame.bottom});
        canvas.fill(path, Paint{{0.45, 0.45, 0.45}, 0.15});
    }
}

// The lines carry the round joins of the curves they are drawn with.
void drawOverlayLines(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout) {
    const PictureStyle& style = layout.style;
    // Dashes scale with the font: at size 10 the fit has 6 on and 3 off, the tangents further down
    // 3 on and 2.5 off.
    Pen fit{{kBlack}, style.lineWidth * 1.2, LineCap::Butt,
            true,     style.font * 0.6,      style.font * 0.3};
    for (const CteOverlay& range : plot.cteRanges) strokeLine(canvas, range.fit, layout, fit);

    Pen tangent{{{0.3, 0.3, 0.3}}, style.lineWidth,  LineCap::Butt, true,
                style.font * 0.3,  style.font * 0.25};
    for (const TgOverlay& tg : plot.glassTransitions) {
        strokeLine(canvas, tg.below, layout, tangent);
        strokeLine(canvas, tg.above, layout, tangent);
    }

    // Markers come after all the lines, so that their white fill covers the spot where the
    // tangents meet.
    Pen outline{{kBlack}, style.lineWidth * 1.5, LineCap::Butt, true};
    for (const TgOverlay& tg : plot.glassTransitions) {
        double x = held(layout.x(tg.x));
        double y = held(layout.y(tg.y));
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        Path marker;
        marker.circle(x, y, style.font * 0.4);
        canvas.fillAndStroke(marker, Paint{kWhite}, outline);
    }
}

TgLabelPlaces::TgLabelPlaces(Canvas& canvas, const PlotDescription& plot,
                             const PictureLayout& layout)
    : layout_(layout) {
    double margin = layout.style.font * 0.2;
    for (const TgOverlay& tg : plot.glassTransitions) {
        // Added before either skip, so that places_ has one entry per glass transition, empty or
        // not, and drawOverlayLabels() can use the same index for both lists.
        std::vector<Place>& places = places_.emplace_back();
        if (!std::isfinite(tg.x) || !std::isfinite(tg.y)) continue;
        TextExtent text = canvas.measureText(tg.label, {layout.style.font});
        if (text.empty) continue;
        for (const Rect& box : tgCandidates(tg, text, layout, margin)) places.push_back({box});
    }
}

// A long curve is looked at every so many points, enough for a label's size.
void TgLabelPlaces::lookAt(const PlotSeries& series) {
    constexpr std::size_t kLookedAt = 4000;
    if (std::all_of(places_.begin(), places_.end(), [](const auto& p) { return p.empty(); }))
        return;
    // Integer division: up to 7999 points the step is 1, while 10000 points give a step of 2, so
    // 5000 are looked at. The count stays below 8000.
    const std::size_t step = std::max<std::size_t>(1, series.x.size() / kLookedAt);
    std::vector<DevicePoint> looked;
    for (std::size_t i = 0; i < series.x.size() && i < series.y.size(); i += step)
        looked.push_back({layout_.x(series.x[i]), layout_.y(series.y[i])});
    for (std::vector<Place>& places : places_) {
        for (Place& place : places) {
            const Rect& box = place.box;
            // The mark only ever turns on, so the answer builds up over one call per curve, and
            // the curves must have been through here before drawOverlayLabels() reads it. A NaN
            // point fails every comparison and hides nothing.
            place.hidesData = place.hidesData ||
                              std::any_of(looked.begin(), looked.end(), [&](const DevicePoint& p) {
                                  return p.x >= box.left && p.x <= box.right && p.y >= box.top &&
                                         p.y <= box.bottom;
                              });
        }
    }
}

void drawOverlayLabels(Canvas& canvas, const PlotDescription& plot, const PictureLayout& layout,
                       const std::vector<Rect>& taken, const TgLabelPlaces& tgPlaces) {
    double margin = layout.style.font * 0.2;
    // Starts with the boxes already occupied and grows with each label, so a later one is tested
    // against all earlier ones. Tg labels go first and have the first pick.
    std::vector<Rect> placed = taken;
    using Place = TgLabelPlaces::Place;
    for (size_t i = 0; i < plot.glassTransitions.size(); ++i) {
        const std::vector<Place>& places = tgPlaces.places()[i];
        if (places.empty()) continue;
        const TgOverlay& tg = plot.glassTransitions[i];
        placed.push_back(placeBox(
            places, placed, layout.frame, [](const Place& place) { return place.box; },
            [](const Place& place) { return place.hidesData; }));
        drawBoxedLabel(canvas, tg.label, layout, placed.back(), margin,
                       tg.colourIndex >= 0 ? seriesColour(tg.colourIndex) : kBlack);
    }
    for (const CteOverlay& range : plot.cteRanges) {
        if (!std::isfinite(range.xFrom) || !std::isfinite(range.xTo)) continue;
        TextExtent text = canvas.measureText(range.label, {layout.style.font});
        if (text.empty) continue;
        // The curves play no part here: the last predicate is constantly false, so frame and
        // labels alone decide.
        placed.push_back(placeBox(
            cteCandidates(range, text, layout, margin), placed, layout.frame,
            [](const Rect& box) { return box; }, [](const Rect&) { return false; }));
        drawBoxedLabel(canvas, range.label, layout, placed.back(), margin);
    }
}

}  // namespace keldran::plot
