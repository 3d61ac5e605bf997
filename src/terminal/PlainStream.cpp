/*
 * Collects what the screen model reports as UTF-8 text in one growing buffer, which the caller
 * empties through text(). Written cells, runs and lines are turned into glyphs and appended in the
 * order they come. A flag remembers whether the current line has text, so that a cursor jump ends
 * a begun line but adds no empty ones.
 */
#include "terminal/PlainStream.h"

#include <algorithm>
#include <cstring>

#include "codepage/ScreenGlyphs.h"
#include "console/CellWords.h"
#include "console/ScreenRows.h"

namespace keldran {

void PlainStream::onCells(const Cell* cells, int count) {
    // Two cells are the halves of one double-byte character and give a single glyph.
    if (count == 2)
        text_ += pairGlyph(cells[0].byte, cells[1].byte);
    else
        text_ += byteGlyph(cells[0].byte);
    lineHasText_ = true;
}

namespace {

// Bytes whose glyph is the byte itself: printable ASCII but the yen sign.
struct SelfGlyphs {
    bool self[256] = {};
    constexpr SelfGlyphs() {
        for (unsigned b = 0x20; b < 0x7F; ++b) self[b] = b != 0x5C;
    }
};
constexpr SelfGlyphs kSelfGlyphs;

constexpr int kRunChunk = 80;

}  // namespace

void PlainStream::onRun(const Cell*, const uint8_t* bytes, int count) {
    appendGlyphs(bytes, count);
    lineHasText_ = true;
}

void PlainStream::onLine(const uint8_t* bytes, int count, uint8_t, bool selfGlyphs) {
    // The caller vouches that each byte is its own glyph, so they are appended unconverted.
    if (selfGlyphs) {
        text_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    } else {
        appendGlyphs(bytes, count);
    }
    onLineEnd();
}

void PlainStream::appendGlyphs(const uint8_t* bytes, int count) {
    const auto size = static_cast<std::size_t>(count);
    // Fast path: a run made up wholly of such bytes skips the buffer.
    if (cellwords::kWordsWork && size >= 8 &&
        cellwords::everyWord(bytes, size, cellwords::allSelfGlyphs)) {
        text_.append(reinterpret_cast<const char*>(bytes), size);
        return;
    }
    // A row at a time through a buffer of room for its longest glyphs.
    char buffer[3 * kRunChunk];
    // The buffer allows three bytes a glyph, and the copies below do not check it; 100 bytes go as
    // chunks of 80 and 20.
    for (int from = 0; from < count; from += kRunChunk) {
        const int to = std::min(count, from + kRunChunk);
        char* out = buffer;
        int i = from;
        for (; i + 8 <= to; i += 8) {
            const uint64_t word = cellwords::load8(bytes + i);
            // From the first word with another glyph, the rest of this chunk goes byte by byte.
            if (!cellwords::allSelfGlyphs(word)) break;
            std::memcpy(out, &word, sizeof word);
            out += sizeof word;
        }
        for (; i < to; ++i) {
            const uint8_t byte = bytes[i];
            if (kSelfGlyphs.self[byte]) {
                *out++ = static_cast<char>(byte);
                continue;
            }
            const std::string_view glyph = byteGlyph(byte);
            std::memcpy(out, glyph.data(), glyph.size());
            out += glyph.size();
        }
        text_.append(buffer, static_cast<std::size_t>(out - buffer));
    }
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
        // "AB  " keeps two characters; an all-blank row becomes empty.
        row.erase(end == std::string::npos ? 0 : end + 1);
        text_ += row;
        lineHasText_ = !row.empty();
        // The cursor's row stays open, so that text written next continues it.
        if (r < last) onLineEnd();
    }
}

}  // namespace keldran
