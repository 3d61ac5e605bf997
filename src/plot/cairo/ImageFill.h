// A new image painted one colour on a thread of its own, while the picture
// is laid out: the text is measured on the image's context but draws
// nothing, and the thread writes the pixels through an image of its own
// over the same memory, so that no cairo object is shared.
#pragma once

#include <cairo.h>

#include <thread>

#include "plot/PlotPalette.h"

namespace keldran::plot {

class ImageFill {
  public:
    // Painted on this thread where no other can be started.
    ImageFill(cairo_surface_t* image, const Rgb& colour);
    ~ImageFill() { finish(); }
    ImageFill(const ImageFill&) = delete;
    ImageFill& operator=(const ImageFill&) = delete;

    const Rgb& colour() const { return colour_; }
    // Waits for the paint and tells cairo the image changed; false where
    // cairo failed, and the image is then to be painted again.
    bool finish();

  private:
    void paint();

    cairo_surface_t* image_;
    Rgb colour_;
    bool painted_ = false;
    bool finished_ = false;
    std::thread painter_;
};

}  // namespace keldran::plot
