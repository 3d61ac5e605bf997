/*
 * Rasterises lines into braille cells and hands them out as UTF-8 text. A curve is split into
 * segments, each is clipped to the canvas and walked dot by dot, and setDot merges each dot into
 * its cell's bit pattern. Dots, marks and owners are parallel arrays with one entry per cell; dots
 * accumulate, while a mark or owner is overwritten by the next one.
 */
#include "plot/BrailleCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace keldran::plot {
namespace {

// Bit of dot (x, y) within its cell, by the braille dot numbering: dots 1-3
// and 7 down the left column, 4-6 and 8 down the right.
constexpr uint8_t kDotBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The part of the segment within [low, high] on both axes (Liang-Barsky);
// false when none is.
bool clipSegment(DevicePoint& from, DevicePoint& to, double lowX, double highX, double lowY,
                 double highY) {
    double enter = 0.0;
    double leave = 1.0;
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    const double steps[4] = {-dx, dx, -dy, dy};
    const double room[4] = {from.x - lowX, highX - from.x, from.y - lowY, highY - from.y};
    // Each pass handles one edge: left, right, top, bottom. A zero step means the segment runs
    // parallel to that edge, so it is either wholly outside or not limited by it.
    for (int i = 0; i < 4; ++i) {
        if (steps[i] == 0.0) {
            if (room[i] < 0.0) return false;
            continue;
        }
        double t = room[i] / steps[i];
        if (steps[i] < 0.0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    if (enter > leave) return false;
    // The end is moved first, as both lines need the original start. For x from -2 to 6 within 0
    // to 4, enter is 0.25 and leave 0.75, which gives 0 to 4.
    to = DevicePoint{from.x + leave * dx, from.y + leave * dy};
    from = DevicePoint{from.x + enter * dx, from.y + enter * dy};
    return true;
}

}  // namespace

// The sizes come from the clamped members, which must stay declared ahead of the vectors. A
// negative size gives an empty canvas, where setDot and markCell find every position outside.
BrailleCanvas::BrailleCanvas(int columns, int rows)
    : columns_(std::max(columns, 0)),
      rows_(std::max(rows, 0)),
      dots_(static_cast<size_t>(columns_) * rows_, 0),
      marks_(dots_.size(), '\0'),
      owners_(dots_.size(), kNoOwner) {}

void BrailleCanvas::setDot(int x, int y, int owner) {
    if (x < 0 || y < 0 || x >= dotColumns() || y >= dotRows()) return;
    // Dot (3, 6) falls in column 1, row 1 of the cells, and there sets bit kDotBits[2][1], 0x20.
    int cell = index(x / 2, y / 4);
    dots_[cell] |= kDotBits[y % 4][x % 2];
    owners_[cell] = owner;
}

void BrailleCanvas::drawSegment(const DevicePoint& from, const DevicePoint& to, int owner,
                                bool dotted) {
    DevicePoint start = from;
    DevicePoint end = to;
    // The upper bounds lie just below the dot counts so that floor stays on the canvas: with 20
    // dot columns, a segment crossing the right edge ends in dot column 19.
    if (!clipSegment(start, end, 0.0, dotColumns() - 1e-9, 0.0, dotRows() - 1e-9)) return;
    int x0 = static_cast<int>(std::floor(start.x));
    int y0 = static_cast<int>(std::floor(start.y));
    int x1 = static_cast<int>(std::floor(end.x));
    int y1 = static_cast<int>(std::floor(end.y));
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int stepX = x0 < x1 ? 1 : -1;
    int stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (int count = 0;; ++count) {
        if (!dotted || count % 2 == 0) setDot(x0, y0, owner);
        if (x0 == x1 && y0 == y1) return;
        // Both tests use the error from before this step, so x and y can advance together. From
        // (0, 0) to (3, 1) the dots are (0, 0), (1, 0), (2, 1) and (3, 1).
        int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

void BrailleCanvas::drawCurve(const std::vector<DevicePoint>& curve, int owner) {
    for (size_t i = 0; i < curve.size(); ++i) {
        if (isBreak(curve[i])) continue;
        if (i + 1 < curve.size() && !isBreak(curve[i + 1])) {
            // Neighbouring segments share a dot, which does no harm since setDot only adds bits.
            drawSegment(curve[i], curve[i + 1], owner);
        } else if (i == 0 || isBreak(curve[i - 1])) {
            drawSegment(curve[i], curve[i], owner);  // a point on its own
        }
    }
}

void BrailleCanvas::markCell(double x, double y, char glyph, int owner) {
    // Written as a negated test so that NaN is turned away too, before the casts to int.
    if (!(x >= 0.0 && y >= 0.0 && x < dotColumns() && y < dotRows())) return;
    int cell = index(static_cast<int>(x) / 2, static_cast<int>(y) / 4);
    marks_[cell] = glyph;
    owners_[cell] = owner;
}

std::string BrailleCanvas::cellText(int column, int row) const {
    // The caller keeps column and row within the canvas; they are not checked here.
    int cell = index(column, row);
    if (marks_[cell] != '\0') return std::string(1, marks_[cell]);
    if (dots_[cell] == 0) return " ";
    // The dot bits are the offset into the braille block, and its code points take three UTF-8
    // bytes: bits 0x41 give U+2841, the bytes E2 A1 81.
    char32_t cp = 0x2800 + dots_[cell];
    return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
}

int BrailleCanvas::cellOwner(int column, int row) const {
    return owners_[index(column, row)];
}

}  // namespace keldran::plot
