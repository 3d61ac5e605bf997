/*
 * Lays out a cleaned label in the constructor with Pango, keeping its size in device units for the
 * caller to place it. The drawing methods show that same layout at an anchor, and skip empty text.
 */
#include "plot/cairo/TextLayout.h"

#include <cmath>
#include <string>

#include "plot/PlotText.h"

namespace keldran::plot {

TextLayout::TextLayout(cairo_t* cairo, std::string_view text, double size, bool bold)
    : layout_(pango_cairo_create_layout(cairo)) {
    // Unhinted metrics on every surface, so that the PNG is laid out as the
    // SVG and the PDF are.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout_);
    std::string clean = cleanText(text);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kPictureFontFamily);
    // Pango counts in 1/1024 units: a size of 12 is passed as 12288, absolute so that no
    // resolution scales it.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout_, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout_, clean.data(), static_cast<int>(clean.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    width_ = static_cast<double>(logical.width) / PANGO_SCALE;
    height_ = static_cast<double>(logical.height) / PANGO_SCALE;
    empty_ = clean.empty();
}

TextLayout::~TextLayout() {
    g_object_unref(layout_);
}

int TextLayout::unknownGlyphs() const {
    return pango_layout_get_unknown_glyphs_count(layout_);
}

void TextLayout::draw(cairo_t* cairo, double x, double y, double xAlign, double yAlign) const {
    if (empty_) return;
    // With x at 100, a width of 40 and xAlign 0.5, the text starts at 80.
    cairo_move_to(cairo, x - width_ * xAlign, y - height_ * yAlign);
    pango_cairo_show_layout(cairo, layout_);
}

void TextLayout::drawTurned(cairo_t* cairo, double x, double y, double xAlign,
                            double yAlign) const {
    if (empty_) return;
    cairo_save(cairo);
    cairo_translate(cairo, x, y);
    // Cairo's y axis points down, so a negative angle turns counter-clockwise.
    cairo_rotate(cairo, -M_PI / 2.0);
    // The layout must follow the turned matrix, and be set back after the restore for the next
    // upright draw.
    pango_cairo_update_layout(cairo, layout_);
    draw(cairo, 0.0, 0.0, xAlign, yAlign);
    cairo_restore(cairo);
    pango_cairo_update_layout(cairo, layout_);
}

}  // namespace keldran::plot
