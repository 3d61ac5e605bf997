#include "plot/Picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

#include "plot/PictureDrawing.h"
#include "plot/PictureText.h"
#include "plot/PlotText.h"

namespace keldran::plot {
namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

void check(cairo_status_t status, const char* step) {
    if (status != CAIRO_STATUS_SUCCESS) {
        throw PictureError(std::string(step) + ": " + cairo_status_to_string(status));
    }
}

Surface vectorSurface(PictureFormat format, PictureSize size, std::string& bytes,
                      const PlotDescription& plot) {
    if (format == PictureFormat::Svg) {
        Surface surface(
            cairo_svg_surface_create_for_stream(appendBytes, &bytes, size.width, size.height));
        cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
        return surface;
    }
    Surface surface(
        cairo_pdf_surface_create_for_stream(appendBytes, &bytes, size.width, size.height));
    std::string title = cleanText(plot.title);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "KELDRAN");
    return surface;
}

void draw(cairo_surface_t* surface, const PlotDescription& plot, PictureSize size) {
    check(cairo_surface_status(surface), "creating the surface");
    Context cairo(cairo_create(surface));
    drawPlot(cairo.get(), plot, size.width, size.height);
    check(cairo_status(cairo.get()), "drawing");
}

void checkSize(PictureSize size) {
    auto fits = [](int side) {
        return side >= kSmallestPictureSide && side <= kLargestPictureSide;
    };
    if (!fits(size.width) || !fits(size.height)) {
        throw std::invalid_argument("picture size out of range");
    }
}

}  // namespace

std::string renderPicture(const PlotDescription& plot, PictureFormat format, PictureSize size) {
    checkSize(size);
    std::string bytes;
    if (format == PictureFormat::Png) {
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height));
        draw(surface.get(), plot, size);
        check(cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes),
              "writing the PNG");
        return bytes;
    }
    Surface surface = vectorSurface(format, size, bytes, plot);
    draw(surface.get(), plot, size);
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()), "finishing the file");
    return bytes;
}

int missingGlyphCount(std::string_view text) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    Context cairo(cairo_create(surface.get()));
    return TextLayout(cairo.get(), text, 12.0).unknownGlyphs();
}

void releasePictureFonts() {
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace keldran::plot
