#include "codepage/ScreenGlyphs.h"

#include <array>

#include "codepage/Cp932.h"
#include "codepage/Utf8.h"

namespace keldran {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kGetaMark = "\xE3\x80\x93";     // U+3013

std::string utf8Of(char32_t cp) {
    std::string s;
    appendUtf8(s, cp);
    return s;
}

std::string glyphOfByte(unsigned b) {
    if (b == 0x5C) return utf8Of(0xA5);  // yen sign
    if (b >= 0x20 && b <= 0x7E) return utf8Of(b);
    if (b < 0x20) return utf8Of(0x2400 + b);  // control pictures
    if (b == 0x7F) return utf8Of(0x2421);
    if (b >= 0xA1 && b <= 0xDF) return utf8Of(0xFF61 + (b - 0xA1));  // half-width katakana
    return std::string(kReplacement);  // 0x80, 0xA0, 0xFD-0xFF, a lone lead byte
}

const std::array<std::string, 256>& glyphTable() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (unsigned b = 0; b < 256; ++b) t[b] = glyphOfByte(b);
        return t;
    }();
    return table;
}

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
    return glyphTable()[byte];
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
