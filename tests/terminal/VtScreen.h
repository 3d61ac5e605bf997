// A small VT terminal for the tests: enough of xterm to play back what the
// renderer sends (cursor moves, SGR, index with a scrolling region, erase,
// modes) and to tell the rendered grid apart from the model's.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/ScreenModel.h"

namespace keldran::test {

struct VtCell {
    std::string glyph = " ";  // empty for the right half of a wide glyph
    int fg = -1;              // ANSI 0..7, -1 default
    int bg = -1;
    bool reverse = false;
    bool blink = false;
    bool operator==(const VtCell&) const = default;
};

class VtScreen {
  public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

    void play(std::string_view bytes);
    const VtCell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
    std::string rowText(int row) const;  // glyphs joined, trailing blanks removed
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool autoWrap() const { return autoWrap_; }
    int bells() const { return bells_; }
    int scrollsOf(int row) const { return scrolledRows_[row - 1]; }  // times row was scrolled away

  private:
    void csi(std::string_view params, char final);
    void sgr(std::string_view params);
    void put(std::string glyph, int width);
    void index();

    std::array<std::array<VtCell, kColumns>, kRows> cells_{};
    std::array<int, kRows> scrolledRows_{};
    int row_ = 1, column_ = 1;
    int top_ = 1, bottom_ = kRows;
    int savedRow_ = 1, savedColumn_ = 1;
    bool autoWrap_ = true;
    int bells_ = 0;
    VtCell pen_;
};

// What a terminal must show for a model cell (ambiguous-width pairs taken as
// narrow glyphs followed by a blank).
VtCell shownCell(const ScreenModel& screen, int row, int column, bool colour);

// Plays tmux's `capture-pane -p -e -N` output: one line per row, attributes
// carried from cell to cell.
void playCapture(VtScreen& vt, std::string_view capture);

}  // namespace keldran::test
