/*
 * Copies a text byte by byte, putting an _xHHHH_ escape in place of what a cell cannot hold as it
 * is.
 */
#include "export/module/SheetText.h"

#include <cstdio>

namespace keldran::xlsx {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_x" and four hex digits and "_": what a reader would take for an escape.
bool looksLikeEscape(const char* at, const char* end) {
    return end - at >= 7 && at[0] == '_' && at[1] == 'x' && isHex(at[2]) && isHex(at[3]) &&
           isHex(at[4]) && isHex(at[5]) && at[6] == '_';
}

void appendEscape(std::string& out, unsigned char byte) {
    // Seven characters and the closing zero byte.
    char escape[8];
    std::snprintf(escape, sizeof escape, "_x%04X_", byte);
    out += escape;
}

}  // namespace

std::string sheetText(const KeldranXlsxText& text) {
    std::string out;
    out.reserve(text.size);
    const char* end = text.bytes + text.size;
    for (const char* at = text.bytes; at < end; ++at) {
        // Unsigned, or UTF-8 bytes from 0x80 up could count as below 0x20.
        const auto byte = static_cast<unsigned char>(*at);
        // Only the underscore of a literal escape is replaced: "_x0041_" becomes "_x005F_x0041_".
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || looksLikeEscape(at, end))
            appendEscape(out, byte);
        else
            out += *at;
    }
    return out;
}

}  // namespace keldran::xlsx
