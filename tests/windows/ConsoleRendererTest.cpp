// The renderer in a real console: a screen buffer of the console wine or
// Windows gives the tests (make test lends them a terminal for it), read
// back cell by cell. Skipped without a console.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "console/ScreenModel.h"
#include "terminal/windows/ConsoleRenderer.h"

namespace keldran {
namespace {

class ConsoleRenderer : public ::testing::Test {
  protected:
    void SetUp() override {
        buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
        if (buffer_ == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console";
    }
    void TearDown() override {
        if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
    }

    // Row `row` (1..25) as the console holds it, a wide glyph once and
    // trailing blanks cut; and whether any of its cells has `attributes`.
    std::wstring rowText(int row) const {
        std::wstring cells(kScreenColumns, L'\0');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(buffer_, cells.data(), kScreenColumns,
                                    COORD{0, static_cast<SHORT>(row - 1)}, &got);
        cells.resize(got);
        // A console that gives a wide glyph two cells may read it back twice.
        cells.erase(std::unique(cells.begin(), cells.end(),
                                [](wchar_t a, wchar_t b) { return a == b && a >= 0x3000; }),
                    cells.end());
        cells.erase(cells.find_last_not_of(L' ') + 1);
        return cells;
    }
    bool rowHasAttributes(int row, WORD attributes) const {
        WORD cells[kScreenColumns];
        DWORD got = 0;
        ReadConsoleOutputAttribute(buffer_, cells, kScreenColumns,
                                   COORD{0, static_cast<SHORT>(row - 1)}, &got);
        return std::find(cells, cells + got, attributes) != cells + got;
    }

    HANDLE buffer_ = INVALID_HANDLE_VALUE;
};

// The report row with a full-width sample name over the listing's rule: wine's
// console moves one cell for each wide glyph, Windows' mostly two; either way
// the text follows the glyphs without a gap and no cell of the rule stays.
TEST_F(ConsoleRenderer, AFullWidthSampleNameLeavesNoStaleCellOfTheRowBefore) {
    windows::ConsoleRenderer renderer(buffer_, true);
    ScreenModel screen;
    screen.moveTo(10, 1);
    screen.setColor(5);
    screen.writeText(std::string(79, '='));
    renderer.render(screen);
    ASSERT_EQ(rowText(10), std::wstring(79, L'='));

    screen.moveTo(10, 1);
    screen.setColor(2);
    // SampleName=試料ポリマー in CP932, then a mark after a blank.
    screen.writeText(" SampleName=\x8E\x8E\x97\xBF\x83\x7C\x83\x8A\x83\x7D\x81\x5B X" +
                     std::string(54, ' '));
    renderer.render(screen);
    EXPECT_EQ(rowText(10), L" SampleName=\x8A66\x6599\x30DD\x30EA\x30DE\x30FC X");
    EXPECT_FALSE(rowHasAttributes(10, FOREGROUND_RED | FOREGROUND_BLUE));  // the rule's magenta
}

}  // namespace
}  // namespace keldran
