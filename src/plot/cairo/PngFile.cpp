#include "plot/cairo/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <string>

namespace keldran::plot {
namespace {

// What the callbacks share with writeRows; plain, as libpng leaves by longjmp.
struct PngTarget {
    const PictureSink* sink;
    bool sinkStopped = false;
    char reason[200] = "";
};

void takeBytes(png_structp png, png_bytep bytes, png_size_t length) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    bool taken = false;
    try {
        taken = (*target->sink)(bytes, length);
    } catch (...) {
    }
    if (!taken) {
        target->sinkStopped = true;
        png_error(png, "the output stopped");
    }
}

void flushNothing(png_structp) {}

[[noreturn]] void failWith(png_structp png, png_const_charp message) {
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    snprintf(target->reason, sizeof target->reason, "%s", message);
    png_longjmp(png, 1);
}

void warnNothing(png_structp, png_const_charp) {}

// Each row as it lies in cairo's RGB24 (B, G, R, unused on little-endian
// hosts; libpng's transforms make RGB of it). Rows of a plot are mostly
// white or repeat the row above: the Up filter and zlib's run-length
// strategy make them small quickly. False when libpng failed.
bool writeRows(png_structp png, png_infop info, cairo_surface_t* image) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    if (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (int y = 0; y < height; ++y) png_write_row(png, data + static_cast<ptrdiff_t>(y) * stride);
    png_write_end(png, info);
    return true;
}

}  // namespace

void writePng(cairo_surface_t* image, const PictureSink& sink) {
    PngTarget target{&sink};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, failWith, warnNothing);
    if (!png) throw PictureError("writing the PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &target, takeBytes, flushNothing);
    const bool written = info && writeRows(png, info, image);
    png_destroy_write_struct(&png, &info);
    if (written) return;
    // The reason cairo's own writer gave, which the messages keep.
    if (target.sinkStopped)
        throw PictureError("writing the PNG: error while writing to output stream");
    throw PictureError(std::string("writing the PNG: ") + (info ? target.reason : "out of memory"));
}

}  // namespace keldran::plot
