// The canvas on a cairo context: the PNG and PDF pictures. Text is laid out
// by Pango, each label once for its measure and its drawing.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "plot/PictureCanvas.h"
#include "plot/cairo/ImageFill.h"
#include "plot/cairo/TextLayout.h"

namespace keldran::plot {

class CairoCanvas : public Canvas {
  public:
    explicit CairoCanvas(cairo_t* cairo) : cairo_(cairo) {}
    // With the image's background being painted meanwhile: the first
    // drawing waits for it, and a paint of its colour is then done.
    CairoCanvas(cairo_t* cairo, ImageFill& background) : cairo_(cairo), background_(&background) {}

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
    const TextLayout& layoutOf(std::string_view text, const TextStyle& style);
    void trace(const Path& path);
    bool strokeInBands(const Path& path, const Pen& pen);
    void setPaint(const Paint& paint);
    void setPen(const Pen& pen);
    void settle();

    cairo_t* cairo_;
    ImageFill* background_ = nullptr;
    // A picture has a few dozen labels; the tick labels tried while the
    // ticks are fitted are among them.
    std::map<std::tuple<std::string, double, bool>, std::unique_ptr<TextLayout>> layouts_;
    // The boxes beginClip set, which a stroke in bands sets again.
    std::vector<Rect> clips_;
};

}  // namespace keldran::plot
