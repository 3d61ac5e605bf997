#include "codepage/ScreenGlyphs.h"

#include <array>

#include "codepage/Cp932.h"

namespace keldran {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kGetaMark = "\xE3\x80\x93";     // U+3013

// A glyph of one byte: at most three UTF-8 bytes.
struct ByteGlyph {
    char bytes[3] = {};
    uint8_t size = 0;
};

constexpr ByteGlyph utf8Of(char32_t cp) {
    ByteGlyph g;
    if (cp < 0x80) {
        g.bytes[0] = static_cast<char>(cp);
        g.size = 1;
    } else if (cp < 0x800) {
        g.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        g.size = 2;
    } else {
        g.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        g.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        g.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        g.size = 3;
    }
    return g;
}

constexpr ByteGlyph glyphOfByte(unsigned b) {
    if (b == 0x5C) return utf8Of(0xA5);  // yen sign
    if (b >= 0x20 && b <= 0x7E) return utf8Of(b);
    if (b < 0x20) return utf8Of(0x2400 + b);  // control pictures
    if (b == 0x7F) return utf8Of(0x2421);
    if (b >= 0xA1 && b <= 0xDF) return utf8Of(0xFF61 + (b - 0xA1));  // half-width katakana
    return utf8Of(0xFFFD);  // 0x80, 0xA0, 0xFD-0xFF, a lone lead byte
}

// Made when compiling: a glyph is looked up for every cell shown.
struct GlyphTable {
    ByteGlyph glyphs[256];
    constexpr GlyphTable() {
        for (unsigned b = 0; b < 256; ++b) glyphs[b] = glyphOfByte(b);
    }
};
constexpr GlyphTable kGlyphs;
static_assert(kGlyphs.glyphs[0x5C].size == 2 && kGlyphs.glyphs[0x80].size == 3);

char32_t firstCodePoint(std::string_view s) {
    if (s.empty()) return 0;
    auto b = static_cast<uint8_t>(s[0]);
    if (b < 0x80) return b;
    auto cont = [&](size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) & 0x3F : 0; };
    if ((b >> 5) == 0x6) return ((b & 0x1F) << 6) | cont(1);
    if ((b >> 4) == 0xE) return ((b & 0x0F) << 12) | (cont(1) << 6) | cont(2);
    return ((b & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
}

}  // namespace

std::string_view byteGlyph(uint8_t byte) {
    const ByteGlyph& g = kGlyphs.glyphs[byte];
    return {g.bytes, g.size};
}

std::string pairGlyph(uint8_t lead, uint8_t trail) {
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string text = cp932CharToUtf8(std::string_view(bytes, 2));
    // A control or a narrow Latin letter from the converter would break the
    // two-cell layout as badly as nothing at all.
    if (text.empty() || firstCodePoint(text) < 0xA0) return std::string(kGetaMark);
    return text;
}

bool isSurelyWide(std::string_view utf8) {
    char32_t cp = firstCodePoint(utf8);
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
           (cp >= 0x3041 && cp <= 0x3096) || (cp >= 0x309B && cp <= 0x33FF) ||
           (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
           (cp >= 0xA000 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF01 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) ||
           (cp >= 0x20000 && cp <= 0x3FFFD);
}

bool isSurelyNarrow(uint8_t byte) {
    return byteGlyph(byte) != kReplacement;
}

}  // namespace keldran
