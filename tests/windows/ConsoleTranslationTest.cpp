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
    screen.writeText("A\x83\x65\\");  // A, テ (surely wide), 0x5C (the yen sign)
    screen.setColor(8 + 2);
    screen.writeText("B");
    screen.setColor(7);
    screen.moveTo(1, 10);
    screen.writeText("\x81\x98x");  // §: its width depends on the console's font
    const std::vector<ConsoleRun> expected = {
        {1, 3, L"A"},     {2, 3, L"\x30C6", true},  // a wide glyph is a run of its own
        {4, 3, L"\xA5"},                            // 0x5C is the yen sign
        {5, 0x20, L"B"},  {6, 7, L"    "},
        {11, 7, L" "},  // the second cell blanked first
        {10, 7, L"\xA7"}, {12, 7, L"x" + std::wstring(68, L' ')},
    };
    EXPECT_EQ(windows::runsOfRow(screen, 1, true), expected);
}

}  // namespace
}  // namespace keldran
