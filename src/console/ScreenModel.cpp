#include "console/ScreenModel.h"

#include <algorithm>

#include "codepage/Cp932.h"

namespace keldran {

ScreenModel::ScreenModel() = default;

int ScreenModel::nextRow() const {
    if (!pending_) return row_;
    return row_ < kTextRows ? row_ + 1 : kTextRows;
}

int ScreenModel::nextColumn() const {
    return pending_ ? 1 : column_;
}

void ScreenModel::moveTo(int row, int column) {
    row_ = row;
    column_ = column;
    pending_ = false;
    if (listener_) listener_->onCursorJump();
}

void ScreenModel::clearTextArea() {
    for (int r = 0; r < kTextRows; ++r) cells_[r].fill(Cell{});
    row_ = 1;
    column_ = 1;
    pending_ = false;
    touch();
    if (listener_) listener_->onCursorJump();
}

void ScreenModel::scrollTextArea() {
    std::move(cells_.begin() + 1, cells_.begin() + kTextRows, cells_.begin());
    cells_[kTextRows - 1].fill(Cell{});
    ++scrolls_;
    touch();
}

void ScreenModel::lineEnd() {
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
    Cell& c = cells_[row - 1][column - 1];
    if (c.part == CellPart::lead && column < kScreenColumns) {
        cells_[row - 1][column] = Cell{' ', c.colour, CellPart::single};
    } else if (c.part == CellPart::trail && column > 1) {
        cells_[row - 1][column - 2] = Cell{' ', c.colour, CellPart::single};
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
        cells_[row_ - 1][column_ - 1 + i] = placed[i];
    }
    column_ += count;
    if (column_ > kScreenColumns) {
        column_ = kScreenColumns;
        pending_ = true;
    }
    touch();
    if (listener_) listener_->onCells(placed, count);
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
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        uint8_t b = *p;
        if (b < 0x20) {
            writeControl(b);
            ++p;
        } else if (isLeadByte(b) && p + 1 < end && isTrailByte(p[1])) {
            putCells(p, 2);
            p += 2;
        } else {
            putCells(p, 1);
            ++p;
        }
    }
}

std::string_view ScreenModel::rowBytes(int row, std::array<char, kScreenColumns>& buffer) const {
    for (int c = 0; c < kScreenColumns; ++c) buffer[c] = static_cast<char>(cells_[row - 1][c].byte);
    return {buffer.data(), buffer.size()};
}

}  // namespace keldran
