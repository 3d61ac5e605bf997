#include "codepage/PrintableName.h"

#include <cstddef>

namespace keldran {

namespace {

// The length of the UTF-8 sequence at `at` and its code point; 0 when the
// bytes there are no valid sequence (overlong forms and surrogates included).
size_t utf8Sequence(std::string_view text, size_t at, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Characters that act on a terminal (C0, DEL, C1) or turn the text around
// (the bidirectional embeddings, overrides and isolates).
bool actsOnTheTerminal(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void appendEscaped(std::string& shown, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0x0F];
}

}  // namespace

std::string printableName(std::string_view name, Backslash backslashIs) {
    std::string shown;
    shown.reserve(name.size());
    for (size_t at = 0; at < name.size();) {
        char32_t codePoint = 0;
        size_t length = utf8Sequence(name, at, codePoint);
        const bool backslash = codePoint == '\\' && backslashIs == Backslash::escaped;
        const bool escape = length == 0 || actsOnTheTerminal(codePoint) || backslash;
        if (length == 0) length = 1;  // each byte of bad UTF-8 on its own
        if (!escape) {
            shown.append(name.substr(at, length));
        } else if (backslash) {
            shown += "\\\\";
        } else {
            for (size_t i = 0; i < length; ++i)
                appendEscaped(shown, static_cast<unsigned char>(name[at + i]));
        }
        at += length;
    }
    return shown;
}

}  // namespace keldran
