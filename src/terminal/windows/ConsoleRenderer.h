// Shows the screen model in the classic console: the 80 x 25 screen at the
// top left of the console's window; a row that changed is drawn again as
// runs of text placed with SetConsoleCursorPosition and written with their
// attributes, and the cursor is put where the model has it.
//
// Consoles differ in the cells a wide glyph takes: two in most, one in some
// fonts and in wine's, whose terminal still shows it two columns wide. After
// each wide glyph the renderer asks where the cursor went and places what
// follows from there; the cells such a row then leaves at its end are blanked,
// so no cell of an earlier screen stays whatever the console's rule.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "console/ScreenModel.h"
#include "terminal/windows/ConsoleRuns.h"

namespace keldran::windows {

class ConsoleRenderer {
  public:
    ConsoleRenderer(HANDLE output, bool withColour) : output_(output), withColour_(withColour) {}

    // The next render clears the window and draws everything.
    void invalidate() { started_ = false; }
    void render(const ScreenModel& screen);
    // Leaves the cursor below the text, where the shell goes on.
    void finish();
    // In place of the screen while the window is too small.
    void tooSmall(std::string_view utf8Text);

    // The size of the console's window; false when it has none.
    bool windowSize(int& columns, int& rows) const;

  private:
    void start();
    void drawRow(const ScreenModel& screen, int row);
    // After the wide glyph of `run`: how many cells short of two the cursor moved.
    int cellsShort(int row, const ConsoleRun& run) const;
    void place(int row, int column);

    using Row = std::array<Cell, kScreenColumns>;
    HANDLE output_;
    bool withColour_;
    std::array<Row, kScreenRows> shown_{};
    // For each cell, how many cells the console is behind the model there.
    std::array<std::array<int, kScreenColumns>, kScreenRows> behind_{};
    bool started_ = false;
    uint64_t bells_ = 0;
    SHORT left_ = 0;  // the window's top left in the buffer, when drawing started
    SHORT top_ = 0;
    int finalRow_ = 1;
};

}  // namespace keldran::windows
