// PNG and PDF pictures, drawn with cairo.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <memory>
#include <new>

#include "plot/PictureBackends.h"
#include "plot/PictureDrawing.h"
#include "plot/PlotText.h"
#include "plot/cairo/CairoCanvas.h"
#include "plot/cairo/ImageFill.h"
#include "plot/cairo/PngFile.h"
#include "plot/cairo/TextLayout.h"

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

// A refusal by the sink becomes a write error that cairo keeps on the surface, where a later
// check() finds it.
cairo_status_t passBytes(void* closure, const unsigned char* data, unsigned int length) {
    try {
        bool taken = (*static_cast<const PictureSink*>(closure))(data, length);
        return taken ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

// Cairo's errors stick to their object, so one check covers the calls before it.
void check(cairo_status_t status, const char* step) {
    if (status != CAIRO_STATUS_SUCCESS) {
        throw PictureError(std::string(step) + ": " + cairo_status_to_string(status));
    }
}

Surface pdfSurface(PictureSize size, const PictureSink& sink, const PlotDescription& plot) {
    // The sink outlives the surface, which is finished before it goes.
    void* closure = const_cast<PictureSink*>(&sink);
    // Cairo takes a PDF's size in points, so a width of 720 gives a page ten inches wide.
    Surface surface(
        cairo_pdf_surface_create_for_stream(passBytes, closure, size.width, size.height));
    std::string title = cleanText(plot.title);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "KELDRAN");
    return surface;
}

void draw(cairo_surface_t* surface, const PlotDescription& plot, const CurveSource& curves,
          PictureSize size) {
    check(cairo_surface_status(surface), "creating the surface");
    Context cairo(cairo_create(surface));
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        // A plot paints its background white before it draws.
        ImageFill background(surface, kWhite);
        // Declared after the fill, the canvas goes first; the fill's destructor then joins its
        // thread, also when drawPlot throws, while the surface is still alive.
        CairoCanvas canvas(cairo.get(), background);
        drawPlot(canvas, plot, curves, size.width, size.height);
    } else {
        CairoCanvas canvas(cairo.get());
        drawPlot(canvas, plot, curves, size.width, size.height);
    }
    check(cairo_status(cairo.get()), "drawing");
}

}  // namespace

// A PNG reaches the sink only after the drawing has passed its check, whereas a PDF is streamed
// through cairo, so one that fails may have sent some bytes already.
void cairoPicture(const PlotDescription& plot, PictureFormat format, PictureSize size,
                  const CurveSource& curves, const PictureSink& sink) {
    if (format == PictureFormat::Png) {
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height));
        draw(surface.get(), plot, curves, size);
        // writePng reads the pixel memory directly, so cairo's pending drawing must be there
        // first.
        cairo_surface_flush(surface.get());
        writePng(surface.get(), sink);
        return;
    }
    Surface surface = pdfSurface(size, sink, plot);
    draw(surface.get(), plot, curves, size);
    // Finishing sends the rest of the PDF to the sink, so a refusal there shows only in the status
    // read afterwards.
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()), "finishing the file");
}

int missingGlyphCount(std::string_view text) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    Context cairo(cairo_create(surface.get()));
    return TextLayout(cairo.get(), text, 12.0).unknownGlyphs();
}

void releasePictureFonts() {
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    // This reference keeps the map alive once the default is dropped, so its count can be read: 1
    // means nobody else holds it.
    g_object_ref(fonts);
    pango_cairo_font_map_set_default(nullptr);
    // Pango sorts the fonts of a new font description on threads of its
    // own, which hold the map while they run: cairo's caches go only once
    // the map is ours alone, as taking them down under a thread aborts.
    for (int waited = 0; waited < 2000 && G_OBJECT(fonts)->ref_count > 1; ++waited) g_usleep(1000);
    // The wait also ends after about two seconds (2000 sleeps of 1 ms); if the map is still shared
    // then, the caches are left alone.
    const bool alone = G_OBJECT(fonts)->ref_count == 1;
    g_object_unref(fonts);
    if (!alone) return;
    // Cairo first, as its cached fonts hold Fontconfig patterns.
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace keldran::plot
