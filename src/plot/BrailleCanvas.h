// A grid of braille cells, 2 x 4 dots each, that remembers who drew last in
// each cell (for its colour) and can put a plain glyph in place of a cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plot/ColumnDecimation.h"

namespace keldran::plot {

// Who drew a cell: a series' palette index, or the analysis marks.
inline constexpr int kNoOwner = -1;
inline constexpr int kOverlayOwner = 1000;

class BrailleCanvas {
  public:
    BrailleCanvas(int columns, int rows);

    int dotColumns() const { return columns_ * 2; }
    int dotRows() const { return rows_ * 4; }

    // Dots outside the canvas are left out.
    void setDot(int x, int y, int owner);
    // A straight run of dots between two points in dot coordinates (the
    // part within the canvas); `dotted` sets every other dot only.
    void drawSegment(const DevicePoint& from, const DevicePoint& to, int owner,
                     bool dotted = false);
    // A polyline; NaN points break it.
    void drawCurve(const std::vector<DevicePoint>& curve, int owner);
    // A plain ASCII glyph in place of the cell holding the dot (x, y).
    void markCell(double x, double y, char glyph, int owner);

    // The cell's text: a space when empty, else U+2800 to U+28FF or the mark.
    std::string cellText(int column, int row) const;
    int cellOwner(int column, int row) const;

  private:
    int index(int column, int row) const { return row * columns_ + column; }

    int columns_;
    int rows_;
    std::vector<uint8_t> dots_;
    std::vector<char> marks_;
    std::vector<int> owners_;
};

}  // namespace keldran::plot
