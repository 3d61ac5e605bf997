#include "codepage/ReportText.h"

#include <cstdint>

#include "codepage/Cp932.h"
#include "codepage/ScreenGlyphs.h"
#include "codepage/Utf8.h"

namespace keldran {

namespace {

constexpr std::string_view kNoCharacter = "\xEF\xBF\xBD";  // U+FFFD

// U+2400 + byte, and U+2421 for 0x7F: a control byte never acts on the reader's terminal.
void appendControlPicture(std::string& text, uint8_t b) {
    appendUtf8(text, b == 0x7F ? 0x2421u : 0x2400u + b);
}

}  // namespace

std::string reportLineText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x20 || b == 0x7F) {
            appendControlPicture(text, b);
        } else if (!isLeadByte(b)) {
            text += byteGlyph(b);
        } else if (i + 1 < bytes.size()) {
            text += pairGlyph(b, static_cast<uint8_t>(bytes[i + 1]));
            ++i;
        } else {
            text += kNoCharacter;
        }
    }
    return text;
}

}  // namespace keldran
