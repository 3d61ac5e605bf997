/*
 * Cleans UTF-8 labels and measures them in terminal columns. One decoder, decodeFirst(), drives
 * the loops: it reports the length of the sequence at the start of the text, and the loop moves on
 * by it. cleanText() comes first; the width functions expect its result, in which each sequence is
 * valid.
 */
#include "plot/PlotText.h"

#include "codepage/ScreenGlyphs.h"

namespace keldran::plot {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// The code point that starts `text` and its length in bytes; kInvalid and
// length 1 for a byte that starts no valid sequence (overlong, surrogate or
// beyond U+10FFFF included).
char32_t decodeFirst(std::string_view text, size_t& length) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Set before any return, so a bad sequence costs one byte and the caller's loop resumes at the
    // next; the text must hold at least one byte.
    length = 1;
    unsigned char lead = byte(0);
    if (lead < 0x80) return lead;
    size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (size == 0 || lead > 0xF4 || size > text.size()) return kInvalid;
    // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for two to four bytes. C3 A9
    // gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = lead & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return kInvalid;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length: C0 80 decodes to 0, below 0x80, and is refused as overlong.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[size] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
    length = size;
    return cp;
}

bool isDropped(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

char32_t firstCodePoint(std::string_view cleanUtf8, size_t& length) {
    return decodeFirst(cleanUtf8, length);
}

std::string cleanText(std::string_view utf8) {
    std::string clean;
    clean.reserve(utf8.size());
    size_t length = 0;
    for (size_t at = 0; at < utf8.size(); at += length) {
        char32_t cp = decodeFirst(utf8.substr(at), length);
        if (cp == kInvalid) {
            clean += "\uFFFD";
        } else if (cp == '\t' || cp == '\n' || cp == '\r') {
            clean += ' ';
        } else if (!isDropped(cp)) {
            clean.append(utf8.substr(at, length));
        }
    }
    return clean;
}

int displayWidth(std::string_view cleanUtf8) {
    int width = 0;
    size_t length = 0;
    for (size_t at = 0; at < cleanUtf8.size(); at += length) {
        decodeFirst(cleanUtf8.substr(at), length);
        width += isSurelyWide(cleanUtf8.substr(at, length)) ? 2 : 1;
    }
    return width;
}

std::string fitToWidth(std::string_view cleanUtf8, int columns) {
    int width = 0;
    size_t length = 0;
    size_t at = 0;
    for (; at < cleanUtf8.size(); at += length) {
        decodeFirst(cleanUtf8.substr(at), length);
        int next = isSurelyWide(cleanUtf8.substr(at, length)) ? 2 : 1;
        // A wide character that would straddle the limit is left out whole, so the result may be
        // one column short.
        if (width + next > columns) break;
        width += next;
    }
    return std::string(cleanUtf8.substr(0, at));
}

}  // namespace keldran::plot
