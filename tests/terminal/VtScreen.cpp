/*
 * Plays terminal output into a grid of 25 by 80 cells and builds the cells a model should give, so
 * that the two can be compared. play() splits the bytes into glyphs, control bytes and escape
 * sequences; glyphs go through put() and take on the pen, which sgr() changes. Cursor, pen,
 * margins and wrap mode last from one play() to the next, but an escape sequence has to arrive
 * whole in one call. Rows and columns count from 1, the arrays from 0.
 */
#include "terminal/VtScreen.h"

#include <cstdint>
#include <vector>

#include "codepage/ScreenGlyphs.h"

namespace keldran::test {

namespace {

// An omitted parameter becomes -1, so "1;;3" gives {1, -1, 3} and an empty string gives {-1}. The
// result therefore has at least one element.
std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    int n = -1;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            n = (n < 0 ? 0 : n * 10) + (c - '0');
        } else if (c == ';') {
            out.push_back(n);
            n = -1;
        }
    }
    out.push_back(n);
    return out;
}

int arg(const std::vector<int>& v, size_t i, int fallback) {
    return i < v.size() && v[i] > 0 ? v[i] : fallback;
}

}  // namespace

std::string VtScreen::rowText(int row) const {
    std::string s;
    for (const VtCell& c : cells_[row - 1]) s += c.glyph;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Scrolls only when the cursor stands on the bottom margin; below the region it just moves down
// and stops at row 25. The count goes to the region's top row, whose content is the one lost.
void VtScreen::index() {
    if (row_ == bottom_) {
        for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
        ++scrolledRows_[top_ - 1];
        for (VtCell& c : cells_[bottom_ - 1]) c = VtCell{" ", pen_.fg, pen_.bg, false, false};
    } else if (row_ < kRows) {
        ++row_;
    }
}

void VtScreen::put(std::string glyph, int width) {
    // The wrap is put off: a glyph in column 80 leaves the cursor at 81, and only the next glyph
    // moves it down. A row filled exactly to its end thus scrolls nothing.
    if (column_ > kColumns) {
        if (!autoWrap_)
            column_ = kColumns;
        else {
            column_ = 1;
            index();
        }
    }
    VtCell c = pen_;
    c.glyph = std::move(glyph);
    cells_[row_ - 1][column_ - 1] = c;
    // The right half keeps the pen's attributes but an empty glyph, so rowText() doesn't count the
    // character twice.
    if (width == 2 && column_ < kColumns) {
        c.glyph.clear();
        cells_[row_ - 1][column_] = c;
    }
    column_ += width;
    if (!autoWrap_ && column_ > kColumns) column_ = kColumns + 1;  // sticks at the edge
}

void VtScreen::sgr(std::string_view params) {
    std::vector<int> v = numbers(params);
    for (size_t i = 0; i < v.size(); ++i) {
        // A bare "m" arrives as -1 and resets the pen like 0. Codes apply from left to right, so
        // "0;31" resets first and then sets red.
        int n = v[i] < 0 ? 0 : v[i];
        if (n == 0)
            pen_ = VtCell{};
        else if (n == 5)
            pen_.blink = true;
        else if (n == 7)
            pen_.reverse = true;
        else if (n >= 30 && n <= 37)
            pen_.fg = n - 30;
        else if (n == 39)
            pen_.fg = -1;
        else if (n >= 40 && n <= 47)
            pen_.bg = n - 40;
        else if (n == 49)
            pen_.bg = -1;
    }
}

void VtScreen::csi(std::string_view params, char final) {
    std::vector<int> v = numbers(params);
    if (!params.empty() && params[0] == '?') {
        if (params == "?7l") autoWrap_ = false;
        return;
    }
    switch (final) {
        case 'H':
            row_ = arg(v, 0, 1);
            column_ = arg(v, 1, 1);
            break;
        case 'J':
            if (arg(v, 0, 0) == 2)
                for (auto& r : cells_)
                    for (VtCell& c : r) c = VtCell{" ", pen_.fg, pen_.bg, false, false};
            break;
        case 'r':
            top_ = arg(v, 0, 1);
            bottom_ = arg(v, 1, kRows);
            // Setting the margins also sends the cursor home, so a renderer has to position it
            // again afterwards.
            row_ = column_ = 1;
            break;
        case 'm':
            sgr(params);
            break;
        default:
            break;
    }
}

void VtScreen::play(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<uint8_t>(bytes[i]);
        if (b == 0x1B && i + 1 < bytes.size()) {
            char next = bytes[i + 1];
            if (next == '[') {
                size_t j = i + 2;
                while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
                if (j >= bytes.size()) return;
                std::string_view params = bytes.substr(i + 2, j - i - 2);
                if (bytes[j] == 'h' || bytes[j] == 'l') {
                    if (params == "?7") autoWrap_ = bytes[j] == 'h';
                } else {
                    csi(params, bytes[j]);
                }
                i = j + 1;
            } else {
                if (next == 'D') index();
                if (next == '7') savedRow_ = row_, savedColumn_ = column_;
                if (next == '8') row_ = savedRow_, column_ = savedColumn_;
                i += 2;
            }
            continue;
        }
        if (b == '\a')
            ++bells_;
        else if (b == '\r')
            column_ = 1;
        else if (b == '\n')
            index();
        if (b < 0x20) {
            ++i;
            continue;
        }
        // The lead byte gives the length of the UTF-8 sequence: 0xE2 is below 0xF0, so three bytes
        // are taken.
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::string glyph(bytes.substr(i, len));
        // Ambiguous glyphs are narrow here, as on most terminals.
        put(glyph, isSurelyWide(glyph) ? 2 : 1);
        i += len;
    }
}

VtCell shownCell(const ScreenModel& m, int row, int column, bool colour) {
    // Model and ANSI colours have bits 0 and 2 exchanged: 1 becomes 4, 3 becomes 6, while 2 and 5
    // stay.
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const Cell& c = m.cell(row, column);
    // The right half of a pair looks like its left half.
    const Cell& owner = c.part == CellPart::trail && column > 1 ? m.cell(row, column - 1) : c;
    VtCell v;
    v.fg = colour ? kAnsi[owner.colour & 7] : -1;
    v.bg = colour ? 0 : -1;
    v.reverse = owner.colour & 8;
    v.blink = owner.colour & 16;
    if (c.part == CellPart::lead && column < VtScreen::kColumns) {
        v.glyph = pairGlyph(c.byte, m.cell(row, column + 1).byte);
    } else if (c.part == CellPart::trail && column > 1) {
        // After a wide glyph put() leaves an empty right half; after a narrow one the second
        // column is a blank.
        v.glyph = isSurelyWide(pairGlyph(owner.byte, c.byte)) ? "" : " ";
    } else {
        v.glyph = std::string(byteGlyph(c.byte));
    }
    return v;
}

void playCapture(VtScreen& vt, std::string_view capture) {
    int row = 1;
    size_t start = 0;
    while (start <= capture.size() && row <= VtScreen::kRows) {
        size_t end = capture.find('\n', start);
        if (end == std::string_view::npos) end = capture.size();
        // Each row is placed by a cursor move instead of its line end, which would scroll the grid
        // at row 25. The move leaves the pen alone, so attributes carry over.
        vt.play("\x1b[" + std::to_string(row) + ";1H");
        vt.play(capture.substr(start, end - start));
        start = end + 1;
        ++row;
    }
}

}  // namespace keldran::test
