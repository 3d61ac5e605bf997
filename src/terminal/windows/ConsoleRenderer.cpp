/*
 * Draws the screen model into a console window, and redraws only rows that differ from shown_, the
 * copy of what was last drawn. Before the first drawing render() runs start(), which fixes the
 * window origin that place() adds to every position. A wide character may take one cell instead of
 * two; drawRow() measures this from the cursor and records the shift per column in behind_, which
 * place() subtracts. finish() uses the row noted by the last render().
 */
#include "terminal/windows/ConsoleRenderer.h"

#include <algorithm>

#include "platform/windows/WideText.h"

namespace keldran::windows {

bool ConsoleRenderer::windowSize(int& columns, int& rows) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
    // Both edges lie inside the window: 0 to 79 is 80 columns.
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return true;
}

// Clears the window and takes its top left as the screen's.
void ConsoleRenderer::start() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output_, &info);
    left_ = info.srWindow.Left;
    top_ = info.srWindow.Top;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    DWORD done = 0;
    for (SHORT r = info.srWindow.Top; r <= info.srWindow.Bottom; ++r) {
        const COORD at{left_, r};
        FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(columns), at, &done);
        FillConsoleOutputAttribute(output_, 7, static_cast<DWORD>(columns), at, &done);
    }
    for (Row& row : shown_) row.fill(Cell{});  // blanks on black, as cleared
    for (auto& row : behind_) row.fill(0);
    started_ = true;
}

void ConsoleRenderer::drawRow(const ScreenModel& screen, int row) {
    std::array<int, kScreenColumns>& behind = behind_[row - 1];
    behind.fill(0);
    int atTheEnd = 0;
    for (const ConsoleRun& run : runsOfRow(screen, row, withColour_)) {
        place(row, run.column);
        SetConsoleTextAttribute(output_, run.attributes);
        DWORD done = 0;
        WriteConsoleW(output_, run.text.data(), static_cast<DWORD>(run.text.size()), &done,
                      nullptr);
        if (run.wide) {
            // Adds this character's shortfall to that of the ones before it. A wide character at
            // column 10 drawn in one cell sets 1 from column 12 on; a second one at column 12 sets
            // 2 from column 14 on.
            atTheEnd = behind[run.column - 1] + cellsShort(row, run);
            std::fill(behind.begin() + std::min(run.column + 1, kScreenColumns), behind.end(),
                      atTheEnd);
        }
    }
    // The row ended early by this many cells, which may still show old text; they are blanked in
    // the last column's colour.
    if (atTheEnd > 0) {
        const COORD from{static_cast<SHORT>(left_ + kScreenColumns - atTheEnd),
                         static_cast<SHORT>(top_ + row - 1)};
        const WORD attributes = attributesOf(screen.cell(row, kScreenColumns).colour, withColour_);
        DWORD done = 0;
        FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(atTheEnd), from, &done);
        FillConsoleOutputAttribute(output_, attributes, static_cast<DWORD>(atTheEnd), from, &done);
    }
    std::copy_n(&screen.cell(row, 1), kScreenColumns, shown_[row - 1].begin());
}

int ConsoleRenderer::cellsShort(int row, const ConsoleRun& run) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info) || info.dwCursorPosition.Y != top_ + row - 1)
        return 0;
    const int started = left_ + run.column - 1 - behind_[row - 1][run.column - 1];
    // Compares the cursor with where two cells would have put it: started at 10, a cursor at 12
    // gives 0 and one at 11 gives 1.
    return std::clamp(started + 2 - info.dwCursorPosition.X, 0, 1);
}

void ConsoleRenderer::place(int row, int column) {
    // The clamp guards only the index. Column 12 with a shift of 1 goes to the 11th cell.
    const int cell = column - behind_[row - 1][std::clamp(column, 1, kScreenColumns) - 1];
    SetConsoleCursorPosition(
        output_, COORD{static_cast<SHORT>(left_ + cell - 1), static_cast<SHORT>(top_ + row - 1)});
}

void ConsoleRenderer::render(const ScreenModel& screen) {
    if (!started_) start();
    // Several bells since the last call sound as one.
    if (screen.bellCount() != bells_) {
        DWORD done = 0;
        WriteConsoleW(output_, L"\a", 1, &done, nullptr);
        bells_ = screen.bellCount();
    }
    for (int r = 1; r <= kScreenRows; ++r)
        if (!std::equal(shown_[r - 1].begin(), shown_[r - 1].end(), &screen.cell(r, 1)))
            drawRow(screen, r);
    const int row = screen.row();
    // Comes after the rows, since drawing them moves the cursor.
    place(row, screen.pending() ? kScreenColumns : screen.column());
    // The shell goes on below a row the program has begun.
    finalRow_ = screen.pending() || screen.column() > 1 ? row + 1 : row;
}

void ConsoleRenderer::finish() {
    if (!started_) return;
    if (finalRow_ <= kScreenRows) {
        place(finalRow_, 1);
        return;
    }
    // The last row was begun, so there is no row below to move to; the line break makes one.
    place(kScreenRows, kScreenColumns);
    DWORD done = 0;
    WriteConsoleW(output_, L"\r\n", 2, &done, nullptr);
}

void ConsoleRenderer::tooSmall(std::string_view utf8Text) {
    start();
    started_ = false;  // everything is drawn anew once the window is large enough
    place(1, 1);
    const std::wstring text = wideOf(utf8Text);
    DWORD done = 0;
    WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

}  // namespace keldran::windows
