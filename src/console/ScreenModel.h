// The 25 x 80 text screen as the program sees it: cells of (byte, colour), the
// text area of rows 1 to 24, the cursor with its pending state, line ends and
// the control bytes. Pure: no terminal, no I/O. Renderers read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codepage/Cp932.h"

namespace keldran {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kTextRows = 24;  // rows 1..24 are written, cleared and scrolled; row 25 never

// How a cell's byte is to be read: alone, or as one half of a double-byte character.
enum class CellPart : uint8_t { single, lead, trail };

struct Cell {
    uint8_t byte = ' ';
    uint8_t colour = 7;
    CellPart part = CellPart::single;
    bool operator==(const Cell&) const = default;
};

// Told about everything that is written, in order; the plain-text stream of a
// non-terminal output is built from these events.
class ScreenListener {
  public:
    virtual ~ScreenListener() = default;
    virtual void onCells(const Cell* cells, int count) = 0;  // one character: 1 or 2 cells
    // Single-byte characters on one row, one cell each: as many onCells.
    // bytes are the cells' bytes, side by side.
    virtual void onRun(const Cell* cells, const uint8_t* bytes, int count) {
        (void)bytes;
        for (int i = 0; i < count; ++i) onCells(&cells[i], 1);
    }
    virtual void onLineEnd() = 0;
    // A line of single cells from a row's start, then its line end: as
    // onRun of its cells (none when count is 0) and onLineEnd. selfGlyphs:
    // every byte is printable ASCII but 0x5C, each its own glyph.
    virtual void onLine(const uint8_t* bytes, int count, uint8_t colour, bool selfGlyphs);
    virtual void onCursorJump() = 0;  // locate, clear, home: the text flow is broken
    virtual void onBell() = 0;
};

// What a line is made from when it is to be seen: a few bytes of the
// writer's own (a sample, say), and the function that makes its text.
struct LineSeed {
    alignas(8) unsigned char bytes[16];
};
inline constexpr std::size_t kMaxMadeLine = 320;
// Writes the line's text at out (room for kMaxMadeLine bytes) and returns its
// end. The text must be 1 to 80 single-byte characters (no control, no lead
// byte): it is placed as one row's cells.
using LineMaker = char* (*)(const LineSeed& seed, char* out);

class ScreenModel {
  public:
    ScreenModel();

    // The 80 cells of a row are contiguous: &cell(row, 1) reaches them all.
    const Cell& cell(int row, int column) const {
        settle();
        return rowCells(row)[column - 1];
    }
    int row() const { return settle(), row_; }
    int column() const { return settle(), column_; }  // 81 never: pending is kept apart
    bool pending() const { return settle(), pending_; }
    int colour() const { return colour_; }
    uint64_t scrollCount() const { return settle(), scrolls_; }
    uint64_t bellCount() const { return bells_; }
    uint64_t changeCount() const { return settle(), changes_; }

    // Where the next character goes, as the program reads the cursor.
    int nextRow() const;
    int nextColumn() const;

    void setListener(ScreenListener* listener) { listener_ = listener; }
    bool hasListener() const { return listener_ != nullptr; }

    // Callers check the ranges (colour 0..31, row 1..24, column 1..80).
    void setColor(int colour) {
        settle();
        colour_ = static_cast<uint8_t>(colour);
    }
    void moveTo(int row, int column);
    void clearTextArea();
    void writeText(std::string_view text);
    void lineEnd();
    // writeText of the text, then lineEnd. A line of single-byte characters
    // that fits its row is kept as bytes until the model is next read or
    // written otherwise: of many such lines only those still on the screen
    // are then placed. The listener hears of each line at once.
    void writeLine(std::string_view text);
    // writeLine of the text make makes from seed. Without a listener the
    // text is made only if the line is still on the screen when placed.
    void writeLineLater(LineMaker make, const LineSeed& seed);
    void bell();

    // Text of a row as bytes (for tests and the plain report); trailing blanks kept.
    std::string_view rowBytes(int row, std::array<char, kScreenColumns>& buffer) const;

  private:
    using Row = std::array<Cell, kScreenColumns>;

    // Text rows are a ring: a scroll moves its start instead of 23 rows.
    int physicalRow(int row) const {
        if (row > kTextRows) return row - 1;
        const int at = top_ + row - 1;
        return at < kTextRows ? at : at - kTextRows;
    }
    Row& rowCells(int row) { return cells_[physicalRow(row)]; }
    const Row& rowCells(int row) const { return cells_[physicalRow(row)]; }

    void putCells(const uint8_t* bytes, int count);
    void putRun(const uint8_t* bytes, int count);
    void breakPairAt(int row, int column);
    void writeControl(uint8_t b);
    void tab();
    void scrollTextArea();
    void touch() { ++changes_; }

    // Lines writeLine kept, counted from the cursor's row; the last rows'
    // worth in a ring, as bytes or as what makes them. Every other use of
    // the model places them first: a read changes nothing that can be seen.
    struct LaterLine {
        LineMaker make = nullptr;  // null once the bytes are made
        LineSeed seed{};
        uint8_t size = 0;
        std::array<uint8_t, kScreenColumns> bytes{};
    };
    struct LaterLines {
        std::array<LaterLine, kTextRows> ring{};
        uint64_t count = 0;
        uint64_t withText = 0;
    };
    bool atKeptRowStart() const { return later_.count != 0 || (!pending_ && column_ == 1); }
    bool canKeep(const uint8_t* bytes, std::size_t size, bool asciiText) const;
    LaterLine& nextLaterLine(bool withText);
    void settle() const {
        // Only a model written to has lines kept, so it is no const object.
        if (later_.count != 0) const_cast<ScreenModel*>(this)->placeLaterLines();
    }
    void placeLaterLines();
    void scrollBy(uint64_t lines);

    std::array<Row, kScreenRows> cells_{};
    int top_ = 0;  // the physical row of text row 1
    int row_ = 1;
    int column_ = 1;
    bool pending_ = false;
    uint8_t colour_ = 7;
    uint64_t scrolls_ = 0;
    uint64_t bells_ = 0;
    uint64_t changes_ = 0;
    ScreenListener* listener_ = nullptr;
    LaterLines later_;
};

}  // namespace keldran
