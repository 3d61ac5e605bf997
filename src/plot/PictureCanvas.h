// What the picture drawing asks of a surface: paths filled or stroked with a
// pen, a clip to the frame and text measured and placed. cairo (PNG, PDF)
// and our own SVG writer implement it, so every format is laid out by the
// same code.
#pragma once

#include <string_view>
#include <vector>

#include "plot/PlotPalette.h"

namespace keldran::plot {

struct Rect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

struct Paint {
    Rgb colour;
    double alpha = 1.0;
};

enum class LineCap { Butt, Round };

struct Pen {
    Paint paint;
    double width = 1.0;
    LineCap cap = LineCap::Butt;
    bool roundJoins = false;  // mitred otherwise
    double dashOn = 0.0;      // no dashes when 0
    double dashOff = 0.0;
};

// Straight lines, rectangles and circles, in device units.
class Path {
  public:
    enum class Kind { Move, Line, Rectangle, Circle };
    struct Step {
        Kind kind;
        double x;
        double y;
        double width;  // of a rectangle; the radius of a circle
        double height;
    };

    void moveTo(double x, double y) { steps_.push_back({Kind::Move, x, y, 0.0, 0.0}); }
    void lineTo(double x, double y) { steps_.push_back({Kind::Line, x, y, 0.0, 0.0}); }
    void rectangle(const Rect& box) {
        steps_.push_back({Kind::Rectangle, box.left, box.top, box.width(), box.height()});
    }
    void circle(double x, double y, double radius) {
        steps_.push_back({Kind::Circle, x, y, radius, 0.0});
    }
    void reserve(size_t steps) { steps_.reserve(steps); }

    const std::vector<Step>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }

  private:
    std::vector<Step> steps_;
};

struct TextExtent {
    double width = 0.0;
    double height = 0.0;  // of a line of the font: the same for every text
    bool empty = true;    // nothing to draw once the text is cleaned
};

struct TextStyle {
    double size = 12.0;  // the font's em in device units
    bool bold = false;
};

// Where a text goes: its box anchored at (x, y), xAlign and yAlign 0 for the
// left or top edge, 0.5 for the centre, 1 for the right or bottom edge;
// turned a quarter counter-clockwise about (x, y) when `turned`.
struct TextPlace {
    double x = 0.0;
    double y = 0.0;
    double xAlign = 0.0;
    double yAlign = 0.0;
    bool turned = false;
};

class Canvas {
  public:
    virtual ~Canvas() = default;

    // The text is cleaned first (plot/PlotText.h).
    virtual TextExtent measureText(std::string_view text, const TextStyle& style) = 0;

    virtual void paintAll(const Rgb& colour) = 0;
    virtual void fill(const Path& path, const Paint& paint) = 0;
    virtual void stroke(const Path& path, const Pen& pen) = 0;
    // Filled, then outlined with the pen.
    virtual void fillAndStroke(const Path& path, const Paint& paint, const Pen& pen) = 0;
    virtual void drawText(std::string_view text, const TextStyle& style, const TextPlace& place,
                          const Rgb& colour) = 0;

    // Drawing between the two is clipped to the box.
    virtual void beginClip(const Rect& box) = 0;
    virtual void endClip() = 0;
};

}  // namespace keldran::plot
