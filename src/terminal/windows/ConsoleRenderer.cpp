#include "terminal/windows/ConsoleRenderer.h"

#include <algorithm>

#include "platform/windows/WideText.h"
#include "terminal/windows/ConsoleRuns.h"

namespace keldran::windows {

bool ConsoleRenderer::windowSize(int& columns, int& rows) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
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
    started_ = true;
}

void ConsoleRenderer::drawRow(const ScreenModel& screen, int row) {
    for (const ConsoleRun& run : runsOfRow(screen, row, withColour_)) {
        place(row, run.column);
        SetConsoleTextAttribute(output_, run.attributes);
        DWORD done = 0;
        WriteConsoleW(output_, run.text.data(), static_cast<DWORD>(run.text.size()), &done,
                      nullptr);
    }
    std::copy_n(&screen.cell(row, 1), kScreenColumns, shown_[row - 1].begin());
}

void ConsoleRenderer::place(int row, int column) {
    SetConsoleCursorPosition(
        output_, COORD{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + row - 1)});
}

void ConsoleRenderer::render(const ScreenModel& screen) {
    if (!started_) start();
    if (screen.bellCount() != bells_) {
        DWORD done = 0;
        WriteConsoleW(output_, L"\a", 1, &done, nullptr);
        bells_ = screen.bellCount();
    }
    for (int r = 1; r <= kScreenRows; ++r)
        if (!std::equal(shown_[r - 1].begin(), shown_[r - 1].end(), &screen.cell(r, 1)))
            drawRow(screen, r);
    const int row = screen.row();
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
