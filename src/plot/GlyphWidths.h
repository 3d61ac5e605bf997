// Advance widths of the fonts the pictures name first, for laying out SVG
// text without a font library: the same numbers on every host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keldran::plot {

inline constexpr double kGlyphUnitsPerEm = 2048.0;

// DejaVu Sans for what it has; IPA P Gothic for kana, kanji and full-width forms.
enum class GlyphFont : uint8_t { DejaVu, Ipa };

// A font's line: from the top of its ascent to the bottom of its descent, in em.
struct FontLine {
    double ascent;
    double descent;
};
inline constexpr FontLine kDejaVuLine{1901.0 / kGlyphUnitsPerEm, 483.0 / kGlyphUnitsPerEm};
inline constexpr FontLine kIpaLine{1802.0 / kGlyphUnitsPerEm, 246.0 / kGlyphUnitsPerEm};

struct GlyphWidth {
    char32_t codePoint;
    uint16_t regular;  // in 1/2048 em
    uint16_t bold;
    GlyphFont font;
};

// Rising by code point (GlyphWidths.cpp, made by tools/make_glyph_widths.py).
extern const GlyphWidth kGlyphWidths[];
extern const size_t kGlyphWidthCount;

}  // namespace keldran::plot
