#include "terminal/PlainStream.h"

#include <cstring>

#include "codepage/ScreenGlyphs.h"
#include "console/ScreenRows.h"

namespace keldran {

void PlainStream::onCells(const Cell* cells, int count) {
    if (count == 2)
        text_ += pairGlyph(cells[0].byte, cells[1].byte);
    else
        text_ += byteGlyph(cells[0].byte);
    lineHasText_ = true;
}

void PlainStream::onRun(const Cell* cells, int count) {
    // Room for the longest glyphs first: the appends then never grow it.
    const std::size_t at = text_.size();
    text_.resize(at + 3 * static_cast<std::size_t>(count));
    char* out = text_.data() + at;
    for (int i = 0; i < count; ++i) {
        const uint8_t byte = cells[i].byte;
        if (byte >= 0x20 && byte < 0x7F && byte != 0x5C) {  // shows as itself
            *out++ = static_cast<char>(byte);
            continue;
        }
        const std::string_view glyph = byteGlyph(byte);
        std::memcpy(out, glyph.data(), glyph.size());
        out += glyph.size();
    }
    text_.resize(static_cast<std::size_t>(out - text_.data()));
    lineHasText_ = true;
}

void PlainStream::onLineEnd() {
    text_ += '\n';
    lineHasText_ = false;
}

void PlainStream::onCursorJump() {
    if (lineHasText_) onLineEnd();
}

void PlainStream::catchUp(const ScreenModel& screen) {
    int last = screen.row();
    for (int r = 1; r <= last; ++r) {
        std::string row = rowGlyphs(screen, r);
        size_t end = row.find_last_not_of(' ');
        row.erase(end == std::string::npos ? 0 : end + 1);
        text_ += row;
        lineHasText_ = !row.empty();
        if (r < last) onLineEnd();
    }
}

}  // namespace keldran
