#include "terminal/PlainStream.h"

#include "console/ScreenRows.h"

namespace keldran {

void PlainStream::onCells(const Cell* cells, int count) {
    text_ += characterGlyph(cells, count);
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
