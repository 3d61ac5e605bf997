// The console's input records as the program's keys, and the screen model's
// colours and double-byte characters as console cells.
#include <gtest/gtest.h>

#include "console/KeyCodes.h"
#include "terminal/windows/ConsoleKeys.h"
#include "terminal/windows/ConsoleRuns.h"

namespace keldran {
namespace {

KEY_EVENT_RECORD keyDown(WORD virtualKey, wchar_t ch) {
    KEY_EVENT_RECORD record{};
    record.bKeyDown = TRUE;
    record.wRepeatCount = 1;
    record.wVirtualKeyCode = virtualKey;
    record.uChar.UnicodeChar = ch;
    return record;
}

TEST(ConsoleKeys, EveryKindOfKeyGivesTheConsolesCode) {
    struct Case {
        WORD virtualKey;
        wchar_t ch;
        std::string key;
    };
    const Case cases[] = {
        {'A', L'a', "a"},
        {VK_RETURN, L'\r', std::string(keys::kReturn)},
        {VK_BACK, L'\b', std::string(keys::kBackspace)},
        {VK_ESCAPE, 0x1B, std::string(keys::kEscape)},
        {VK_UP, 0, std::string(keys::kUp)},
        {VK_LEFT, 0, std::string(keys::kLeft)},
        {VK_HOME, 0, std::string(keys::kHome)},
        {VK_END, 0, std::string(keys::kEndOfText)},
        {VK_DELETE, 0, std::string(keys::kDelete)},
        {VK_PRIOR, 0, std::string(keys::kRollDown)},
        {VK_NEXT, 0, std::string(keys::kRollUp)},
        {VK_F1, 0, std::string(keys::kHelp)},
        {VK_F5, 0, std::string({'\0', static_cast<char>(keys::kFunctionBase + 5)})},
        {'C', 0x03, std::string(keys::kInterrupt)},
        {'S', 0x13, std::string(keys::kPause)},
        {'K', 0x0B, std::string(keys::kHome)},  // Ctrl+K
        {0, L'\x30C6', "\x83\x65"},             // テ from an input method
        {0, L'\xFF71', "\xB1"},                 // half-width katakana
        {0, L'\xA5', "\\"},                     // the yen key
        {0, L'\x0416', "\x84\x47"},             // Cyrillic Zhe has a CP932 form
        {0, L'\x00E9', ""},                     // é has none
        {VK_SHIFT, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windows::keyOfRecord(keyDown(c.virtualKey, c.ch)), c.key)
            << "virtual key " << c.virtualKey << " char " << int(c.ch);
}

TEST(ConsoleKeys, OnlyAltLetGoTypesOnTheKeyUp) {
    KEY_EVENT_RECORD up = keyDown('A', L'a');
    up.bKeyDown = FALSE;
    EXPECT_EQ(windows::keyOfRecord(up), "");
    KEY_EVENT_RECORD alt = keyDown(VK_MENU, L'\x30C6');  // Alt+number pad
    alt.bKeyDown = FALSE;
    EXPECT_EQ(windows::keyOfRecord(alt), "\x83\x65");
}

TEST(ConsoleRuns, ColoursReverseAndBlinkingAsAttributes) {
    using windows::attributesOf;
    EXPECT_EQ(attributesOf(7, true), 0x07);
    EXPECT_EQ(attributesOf(2, true), FOREGROUND_GREEN);
    EXPECT_EQ(attributesOf(4, true), FOREGROUND_RED);
    EXPECT_EQ(attributesOf(1, true), FOREGROUND_BLUE);
    EXPECT_EQ(attributesOf(8 + 6, true), BACKGROUND_GREEN | BACKGROUND_RED);
    EXPECT_EQ(attributesOf(16 + 5, true), FOREGROUND_RED | FOREGROUND_BLUE | FOREGROUND_INTENSITY);
    EXPECT_EQ(attributesOf(16 + 8 + 7, true), 0x70 | BACKGROUND_INTENSITY);
    EXPECT_EQ(attributesOf(2, false), 0x07);
    EXPECT_EQ(attributesOf(8 + 2, false), 0x70);
}

TEST(ConsoleRuns, ARowIsRunsOfOneColourWithEveryWidthKnown) {
    using windows::ConsoleRun;
    ScreenModel screen;
    screen.setColor(3);
    screen.writeText("A\x83\x65\\");  // A, テ (a wide glyph), 0x5C (the yen sign)
    screen.setColor(8 + 2);
    screen.writeText("B");
    screen.setColor(7);
    screen.moveTo(1, 10);
    screen.writeText("\x81\x98x");  // §: its width depends on the console's font
    const std::vector<ConsoleRun> runs = windows::runsOfRow(screen, 1, true);
    const std::vector<ConsoleRun> expected = {{1, 3, L"A"},
                                              {3, 3, L" "},  // the second cell blanked first
                                              {2, 3, L"\x30C6"},
                                              {4, 3, L"\xA5"},  // placed anew after the wide glyph
                                              {5, 0x20, L"B"},
                                              {6, 7, L"    "},
                                              {11, 7, L" "},
                                              {10, 7, L"\xA7"},
                                              {12, 7, L"x" + std::wstring(68, L' ')}};
    EXPECT_EQ(runs, expected);
}

// The runs written into a console row that held other text, as a console
// does it that moves the cursor `wideAdvance` columns for a wide glyph (two
// in most; one in some fonts and code pages). U+FFFF marks the cell a wide
// glyph covers.
std::wstring consoleRow(const std::vector<windows::ConsoleRun>& runs, int wideAdvance) {
    std::wstring cells(kScreenColumns, L'=');
    for (const windows::ConsoleRun& run : runs) {
        size_t at = static_cast<size_t>(run.column - 1);
        for (wchar_t ch : run.text) {
            const bool wide = ch >= 0x3000;
            if (at < cells.size()) cells[at] = ch;
            if (wide && wideAdvance == 2 && at + 1 < cells.size()) cells[at + 1] = 0xFFFF;
            at += wide ? wideAdvance : 1;
        }
    }
    return cells;
}

TEST(ConsoleRuns, WideGlyphsLeaveNoStaleCellWhateverTheConsoleAdvances) {
    ScreenModel screen;
    screen.setColor(5);
    // SampleName=試料ポリマー then a space and a mark in CP932.
    screen.writeText("SampleName=\x8E\x8E\x97\xBF\x83\x7C\x83\x8A\x83\x7D\x81\x5B X");
    const std::vector<windows::ConsoleRun> runs = windows::runsOfRow(screen, 1, true);
    const std::wstring glyphs = L"\x8A66\x6599\x30DD\x30EA\x30DE\x30FC";
    for (int wideAdvance : {2, 1}) {
        SCOPED_TRACE(wideAdvance);
        const std::wstring row = consoleRow(runs, wideAdvance);
        EXPECT_EQ(row.substr(0, 11), L"SampleName=");
        for (size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(row[11 + 2 * i], glyphs[i]);
            EXPECT_EQ(row[12 + 2 * i], wideAdvance == 2 ? wchar_t{0xFFFF} : L' ');
        }
        EXPECT_EQ(row.substr(23), L" X" + std::wstring(kScreenColumns - 25, L' '));
    }
}

}  // namespace
}  // namespace keldran
