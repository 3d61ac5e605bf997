// Text in pictures: one Pango layout per label, laid out for the cairo
// context it is drawn on, in a family list that covers Latin, Greek and
// Japanese.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string_view>

namespace keldran::plot {

// Latin and Greek from DejaVu Sans; kana and kanji fall through to the IPA
// Gothic fonts or Noto CJK, whichever the host has.
inline constexpr const char* kPictureFontFamily =
    "DejaVu Sans, IPAPGothic, IPAGothic, Noto Sans CJK JP, sans";

class TextLayout {
  public:
    // `size` is the font's em in device units; the text is cleaned first.
    TextLayout(cairo_t* cairo, std::string_view text, double size, bool bold = false);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    double width() const { return width_; }
    double height() const { return height_; }
    bool empty() const { return empty_; }
    int unknownGlyphs() const;

    // Draws with the layout's box anchored at (x, y): xAlign and yAlign 0 for
    // the left or top edge, 0.5 for the centre, 1 for the right or bottom edge.
    void draw(cairo_t* cairo, double x, double y, double xAlign = 0.0, double yAlign = 0.0) const;
    // The same, turned a quarter counter-clockwise about (x, y).
    void drawTurned(cairo_t* cairo, double x, double y, double xAlign, double yAlign) const;

  private:
    PangoLayout* layout_;
    double width_ = 0.0;
    double height_ = 0.0;
    bool empty_ = true;
};

}  // namespace keldran::plot
