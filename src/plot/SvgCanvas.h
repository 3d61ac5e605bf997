// The canvas that writes SVG text: every label a <text> element, so that it
// stays searchable and editable; paths, rectangles and circles as <path>.
// Text is measured with the font widths of plot/GlyphWidths.h, so that the
// bytes are the same on every host, and placed by its anchor, so that a
// renderer's own widths still centre it.
#pragma once

#include <string>

#include "plot/PictureBackends.h"
#include "plot/PictureCanvas.h"

namespace keldran::plot {

class SvgCanvas : public Canvas {
  public:
    // `title` (cleaned here) becomes the document's <title> when not empty.
    // With a sink, the document goes to it as it is made, an element or a
    // few at a time, so that a long document is never held whole.
    SvgCanvas(int width, int height, std::string_view title, const PictureSink* sink = nullptr);

    // The complete document, or what the sink has not had yet; the canvas
    // is done with. Throws PictureError when the sink stops.
    std::string finish();

    TextExtent measureText(std::string_view text, const TextStyle& style) override;
    void paintAll(const Rgb& colour) override;
    void fill(const Path& path, const Paint& paint) override;
    void stroke(const Path& path, const Pen& pen) override;
    void fillAndStroke(const Path& path, const Paint& paint, const Pen& pen) override;
    void drawText(std::string_view text, const TextStyle& style, const TextPlace& place,
                  const Rgb& colour) override;
    void beginClip(const Rect& box) override;
    void endClip() override;

  private:
    void number(double value);
    void attribute(const char* name, double value);
    void colourAttribute(const char* name, const Rgb& colour);
    void pathData(const Path& path);
    void fillAttributes(const Paint& paint);
    void penAttributes(const Pen& pen);
    void passOn(size_t atLeast);

    const PictureSink* sink_;
    std::string out_;
    int clips_ = 0;
};

}  // namespace keldran::plot
