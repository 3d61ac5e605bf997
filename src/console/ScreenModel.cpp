#include "console/ScreenModel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "codepage/Cp932.h"
#include "console/CellWords.h"

namespace keldran {

namespace {

constexpr std::array<Cell, kScreenColumns> kBlankRow{};

// Bytes that are one cell whatever follows them: no control, no lead byte.
struct SingleBytes {
    bool single[256] = {};
    constexpr SingleBytes() {
        for (unsigned b = 0; b < 256; ++b)
            single[b] = b >= 0x20 && !isLeadByte(static_cast<uint8_t>(b));
    }
};
constexpr SingleBytes kSingleBytes;

// Whether the byte at p starts a double-byte character.
bool startsPair(const uint8_t* p, const uint8_t* end) {
    return isLeadByte(*p) && p + 1 < end && isTrailByte(p[1]);
}

// A copy of the blank row: a fill of the three-byte cells would go cell by cell.
template <class Row>
void blank(Row& row) {
    std::memcpy(row.data(), kBlankRow.data(), sizeof row);
}

// Single cells of the bytes in one colour.
void putSingles(Cell* out, const uint8_t* bytes, int count, uint8_t colour) {
    int i = 0;
    if constexpr (cellwords::kWordsWork)
        for (; i + 8 <= count; i += 8)
            cellwords::storeCells8(out + i, cellwords::load8(bytes + i), colour);
    for (; i < count; ++i) out[i] = Cell{bytes[i], colour, CellPart::single};
}

// Where the bytes from p on that are cells of their own end, limit at most.
const uint8_t* endOfSingles(const uint8_t* p, const uint8_t* limit, const uint8_t* end) {
    if constexpr (cellwords::kWordsWork)
        while (limit - p >= 8 && cellwords::allAsciiText(cellwords::load8(p))) p += 8;
    while (p < limit && (kSingleBytes.single[*p] || (*p >= 0x20 && !startsPair(p, end)))) ++p;
    return p;
}

// Whether all bytes are cells of their own whatever surrounds them.
bool allSingles(const uint8_t* p, const uint8_t* end) {
    if constexpr (cellwords::kWordsWork) {
        const auto size = static_cast<std::size_t>(end - p);
        if (size >= 8 && cellwords::everyWord(p, size, cellwords::allAsciiText)) return true;
        while (end - p >= 8 && cellwords::allAsciiText(cellwords::load8(p))) p += 8;
    }
    while (p < end && kSingleBytes.single[*p]) ++p;
    return p == end;
}

}  // namespace

void ScreenListener::onLine(const uint8_t* bytes, int count, uint8_t colour, bool) {
    Cell cells[kScreenColumns];
    for (int i = 0; i < count; ++i) cells[i] = Cell{bytes[i], colour, CellPart::single};
    if (count > 0) onRun(cells, bytes, count);
    onLineEnd();
}

ScreenModel::ScreenModel() = default;

int ScreenModel::nextRow() const {
    settle();
    if (!pending_) return row_;
    return row_ < kTextRows ? row_ + 1 : kTextRows;
}

int ScreenModel::nextColumn() const {
    settle();
    return pending_ ? 1 : column_;
}

void ScreenModel::moveTo(int row, int column) {
    settle();
    row_ = row;
    column_ = column;
    pending_ = false;
    if (listener_) listener_->onCursorJump();
}

void ScreenModel::clearTextArea() {
    settle();
    for (int r = 0; r < kTextRows; ++r) blank(cells_[r]);
    top_ = 0;
    row_ = 1;
    column_ = 1;
    pending_ = false;
    touch();
    if (listener_) listener_->onCursorJump();
}

void ScreenModel::scrollTextArea() {
    blank(rowCells(1));  // the top row comes back as the blank bottom one
    top_ = top_ + 1 < kTextRows ? top_ + 1 : 0;
    ++scrolls_;
    touch();
}

void ScreenModel::lineEnd() {
    settle();
    pending_ = false;
    column_ = 1;
    if (row_ < kTextRows)
        ++row_;
    else
        scrollTextArea();
    if (listener_) listener_->onLineEnd();
}

void ScreenModel::bell() {
    ++bells_;
    if (listener_) listener_->onBell();
}

// Overwriting one half of a double-byte character leaves the other half blank.
void ScreenModel::breakPairAt(int row, int column) {
    Row& cells = rowCells(row);
    Cell& c = cells[column - 1];
    if (c.part == CellPart::lead && column < kScreenColumns) {
        cells[column] = Cell{' ', c.colour, CellPart::single};
    } else if (c.part == CellPart::trail && column > 1) {
        cells[column - 2] = Cell{' ', c.colour, CellPart::single};
    }
    c.part = CellPart::single;
}

void ScreenModel::putCells(const uint8_t* bytes, int count) {
    if (pending_) lineEnd();
    // A double-byte character never straddles two rows: it starts the next one.
    if (count == 2 && column_ == kScreenColumns) lineEnd();
    Cell placed[2];
    for (int i = 0; i < count; ++i) {
        breakPairAt(row_, column_ + i);
        CellPart part = count == 1 ? CellPart::single : (i == 0 ? CellPart::lead : CellPart::trail);
        placed[i] = Cell{bytes[i], colour_, part};
        rowCells(row_)[column_ - 1 + i] = placed[i];
    }
    column_ += count;
    if (column_ > kScreenColumns) {
        column_ = kScreenColumns;
        pending_ = true;
    }
    touch();
    if (listener_) listener_->onCells(placed, count);
}

// Single-byte characters that all fit on the cursor's row, placed at once:
// the same cells and events as one putCells call each. Only the run's ends
// can break a pair that the run does not overwrite whole.
void ScreenModel::putRun(const uint8_t* bytes, int count) {
    if (pending_) lineEnd();
    const int first = column_;
    const int last = column_ + count - 1;
    Row& cells = rowCells(row_);
    if (cells[first - 1].part != CellPart::single) breakPairAt(row_, first);
    if (cells[last - 1].part != CellPart::single) breakPairAt(row_, last);
    putSingles(&cells[first - 1], bytes, count, colour_);
    column_ = last + 1;
    if (column_ > kScreenColumns) {
        column_ = kScreenColumns;
        pending_ = true;
    }
    touch();
    if (listener_) listener_->onRun(&cells[first - 1], bytes, count);
}

void ScreenModel::tab() {
    const uint8_t blank = ' ';
    do {
        putCells(&blank, 1);
    } while (!pending_ && (column_ - 1) % 8 != 0);
}

void ScreenModel::writeControl(uint8_t b) {
    switch (b) {
        case 0x07:
            bell();
            return;
        case 0x09:
            tab();
            return;
        case 0x0A:
        case 0x0D:
            lineEnd();
            return;
        case 0x0B:
            moveTo(1, 1);
            return;
        case 0x0C:
            clearTextArea();
            return;
        case 0x1C:  // right, on to the next row at the row's end
            if (pending_ || column_ == kScreenColumns) {
                if (row_ < kTextRows)
                    moveTo(row_ + 1, 1);
                else
                    moveTo(row_, kScreenColumns);
            } else {
                moveTo(row_, column_ + 1);
            }
            return;
        case 0x1D:  // left, back to the previous row at the row's start
            if (pending_)
                moveTo(row_, kScreenColumns - 1);
            else if (column_ > 1)
                moveTo(row_, column_ - 1);
            else if (row_ > 1)
                moveTo(row_ - 1, kScreenColumns);
            return;
        case 0x1E:
            if (row_ > 1) moveTo(row_ - 1, column_);
            return;
        case 0x1F:
            if (row_ < kTextRows) moveTo(row_ + 1, column_);
            return;
        default:
            putCells(&b, 1);  // shown as the console's glyph for that code
    }
}

void ScreenModel::writeText(std::string_view text) {
    settle();
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        uint8_t b = *p;
        if (b < 0x20) {
            writeControl(b);
            ++p;
        } else if (startsPair(p, end)) {
            putCells(p, 2);
            p += 2;
        } else {
            // A run of single cells up to the row's end (the next row's
            // start when the cursor is pending).
            const int room = pending_ ? kScreenColumns : kScreenColumns - column_ + 1;
            const uint8_t* const limit = p + std::min<std::ptrdiff_t>(room, end - p);
            const uint8_t* const runEnd = endOfSingles(p + 1, limit, end);
            putRun(p, static_cast<int>(runEnd - p));
            p = runEnd;
        }
    }
}

bool ScreenModel::canKeep(const uint8_t* bytes, std::size_t size, bool asciiText) const {
    return atKeptRowStart() && size <= kScreenColumns &&
           (asciiText || allSingles(bytes, bytes + size));
}

ScreenModel::LaterLine& ScreenModel::nextLaterLine(bool withText) {
    LaterLine& line = later_.ring[static_cast<std::size_t>(later_.count % kTextRows)];
    ++later_.count;
    if (withText) ++later_.withText;
    return line;
}

void ScreenModel::writeLine(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const cellwords::LineBytes kind = cellwords::lineBytesOf(bytes, text.size());
    if (!canKeep(bytes, text.size(), kind.asciiText)) {
        writeText(text);
        lineEnd();
        return;
    }
    const auto count = static_cast<int>(text.size());
    LaterLine& line = nextLaterLine(count > 0);
    line.make = nullptr;
    // An empty line may come with no bytes at all: memcpy wants a pointer.
    if (count > 0) std::memcpy(line.bytes.data(), bytes, text.size());
    line.size = static_cast<uint8_t>(count);
    if (listener_) listener_->onLine(bytes, count, colour_, kind.selfGlyphs);
}

void ScreenModel::writeLineLater(LineMaker make, const LineSeed& seed) {
    if (listener_ || !atKeptRowStart()) {
        char text[kMaxMadeLine];
        const char* const end = make(seed, text);
        writeLine(std::string_view(text, static_cast<std::size_t>(end - text)));
        return;
    }
    LaterLine& line = nextLaterLine(true);
    line.make = make;
    line.seed = seed;
}

// The kept lines' cells, cursor and counts, as writeText and lineEnd of each
// would leave them. A line whose row scrolls away by the end is only its line
// end; the last lines are made if need be and placed, without telling the
// listener again.
void ScreenModel::placeLaterLines() {
    const uint64_t count = std::exchange(later_.count, 0);
    const uint64_t withText = std::exchange(later_.withText, 0);
    const uint64_t changesBefore = changes_;
    const uint64_t scrollsBefore = scrolls_;
    ScreenListener* const listener = std::exchange(listener_, nullptr);
    const uint64_t placed = std::min<uint64_t>(count, kTextRows - 1);
    const uint64_t gone = count - placed;
    const uint64_t down = std::min<uint64_t>(gone, static_cast<uint64_t>(kTextRows - row_));
    row_ += static_cast<int>(down);
    scrollBy(gone - down);
    for (uint64_t n = gone; n < count; ++n) {
        const LaterLine& line = later_.ring[static_cast<std::size_t>(n % kTextRows)];
        char made[kMaxMadeLine];
        const uint8_t* bytes = line.bytes.data();
        int size = line.size;
        if (line.make) {
            const char* const end = line.make(line.seed, made);
            bytes = reinterpret_cast<const uint8_t*>(made);
            size = static_cast<int>(std::min<std::ptrdiff_t>(end - made, kScreenColumns));
        }
        if (size > 0) putRun(bytes, size);
        lineEnd();
    }
    listener_ = listener;
    changes_ = changesBefore + withText + (scrolls_ - scrollsBefore);
}

// As many scrolls one after another: past a screenful only the ring turns.
void ScreenModel::scrollBy(uint64_t lines) {
    const uint64_t blanked = std::min<uint64_t>(lines, kTextRows);
    for (uint64_t i = 0; i < blanked; ++i) scrollTextArea();
    top_ =
        static_cast<int>((static_cast<uint64_t>(top_) + (lines - blanked) % kTextRows) % kTextRows);
    scrolls_ += lines - blanked;
}

std::string_view ScreenModel::rowBytes(int row, std::array<char, kScreenColumns>& buffer) const {
    settle();
    const Row& cells = rowCells(row);
    for (int c = 0; c < kScreenColumns; ++c) buffer[c] = static_cast<char>(cells[c].byte);
    return {buffer.data(), buffer.size()};
}

}  // namespace keldran
