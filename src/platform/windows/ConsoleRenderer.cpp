/*
 * Draws the screen model on a console and keeps in shown_ a copy of what each row holds, so that
 * only changed rows are written. The first render calls start, which clears the window and sets
 * the copy to match. tooSmall drops the started state, so the next render begins afresh, and
 * finish relies on the row that the last render worked out for the cursor.
 */
#include "platform/windows/ConsoleRenderer.h"

#include <cstring>

#include "platform/windows/ConsoleCells.h"
#include "platform/windows/WideText.h"

namespace keldran::windows {

namespace {

bool sameRow(const CHAR_INFO* a, const CHAR_INFO* b) {
    for (int c = 0; c < kScreenColumns; ++c)
        if (a[c].Char.UnicodeChar != b[c].Char.UnicodeChar || a[c].Attributes != b[c].Attributes)
            return false;
    return true;
}

}  // namespace

bool ConsoleRenderer::windowSize(int& columns, int& rows) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
    // The window's edges are inclusive: left 0 and right 79 make 80 columns.
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return true;
}

// Clears the window and takes its top left as the screen's.
void ConsoleRenderer::start() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output_, &info);
    // These are positions in the screen buffer, which may be larger than the window and scrolled;
    // later writes and cursor moves are all counted from here.
    left_ = info.srWindow.Left;
    top_ = info.srWindow.Top;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    DWORD done = 0;
    for (SHORT r = info.srWindow.Top; r <= info.srWindow.Bottom; ++r) {
        const COORD at{left_, r};
        FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(columns), at, &done);
        FillConsoleOutputAttribute(output_, 7, static_cast<DWORD>(columns), at, &done);
    }
    // The copy must equal what was just put on the console. A blank row in white on black then
    // compares equal and is not written again.
    for (Row& row : shown_)
        for (CHAR_INFO& cell : row) {
            cell.Char.UnicodeChar = L' ';
            cell.Attributes = 7;
        }
    started_ = true;
}

void ConsoleRenderer::writeRow(int row, const CHAR_INFO* cells) {
    SMALL_RECT area{left_, static_cast<SHORT>(top_ + row - 1),
                    static_cast<SHORT>(left_ + kScreenColumns - 1),
                    static_cast<SHORT>(top_ + row - 1)};
    WriteConsoleOutputW(output_, cells, COORD{kScreenColumns, 1}, COORD{0, 0}, &area);
}

void ConsoleRenderer::place(int row, int column) {
    SetConsoleCursorPosition(
        output_, COORD{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1)});
}

void ConsoleRenderer::render(const ScreenModel& screen) {
    if (!started_) start();
    // Counts are compared, so several bells since the last render sound once.
    if (screen.bellCount() != bells_) {
        DWORD done = 0;
        WriteConsoleW(output_, L"\a", 1, &done, nullptr);
        bells_ = screen.bellCount();
    }
    Row wanted;
    for (int r = 1; r <= kScreenRows; ++r) {
        cellsOfRow(screen, r, withColour_, wanted.data());
        if (sameRow(wanted.data(), shown_[r - 1].data())) continue;
        writeRow(r, wanted.data());
        shown_[r - 1] = wanted;
    }
    const int row = screen.row();
    place(row, screen.pending() ? kScreenColumns : screen.column());
    // The shell goes on below a row the program has begun.
    finalRow_ = screen.pending() || screen.column() > 1 ? row + 1 : row;
}

void ConsoleRenderer::finish() {
    // After tooSmall this returns at once, and the cursor stays behind the message.
    if (!started_) return;
    if (finalRow_ <= kScreenRows) {
        place(finalRow_, 1);
        return;
    }
    // finalRow_ is one past the screen when the last row has been begun. The line break is then
    // written from the last cell, and the console scrolls if there is no line below.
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
