/*
 * Fills an image on a second thread, or in the constructor if none starts; finish() must come
 * before others draw on the image or read it.
 */
#include "plot/cairo/ImageFill.h"

#include <system_error>

namespace keldran::plot {

ImageFill::ImageFill(cairo_surface_t* image, const Rgb& colour) : image_(image), colour_(colour) {
    // The thread writes the memory directly, so cairo's pending work must be there first.
    cairo_surface_flush(image_);
    try {
        painter_ = std::thread([this] { paint(); });
    } catch (const std::system_error&) {
        paint();
    }
}

void ImageFill::paint() {
    cairo_surface_t* alias = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(image_), cairo_image_surface_get_format(image_),
        cairo_image_surface_get_width(image_), cairo_image_surface_get_height(image_),
        cairo_image_surface_get_stride(image_));
    cairo_t* cairo = cairo_create(alias);
    cairo_set_source_rgb(cairo, colour_.red, colour_.green, colour_.blue);
    cairo_paint(cairo);
    cairo_surface_flush(alias);
    // Read only after finish() has joined the thread, so no lock is needed.
    painted_ = cairo_status(cairo) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cairo);
    cairo_surface_destroy(alias);
}

bool ImageFill::finish() {
    if (finished_) return painted_;
    if (painter_.joinable()) painter_.join();
    finished_ = true;
    cairo_surface_mark_dirty(image_);
    return painted_;
}

}  // namespace keldran::plot
