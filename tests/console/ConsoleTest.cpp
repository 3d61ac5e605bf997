/*
 * Drives the console functions with queued keys and reads the result back from the screen model.
 * Keys typed before a call are found waiting by it; hooks on the port type further keys while the
 * call is still running, which is how an interrupt or the end of a pause arrives in a single
 * thread. Row and column arguments count from 1, but offsets into the row strings count from 0.
 */
#include <gtest/gtest.h>

#include "console/Console.h"
#include "dialogue/Screens.h"
#include "ground/Failure.h"
#include "support/ScriptedPort.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::rowColours;
using test::rowText;
using test::ScriptedPort;

struct ConsoleFixture : ::testing::Test, test::ScriptedConsole {};

TEST_F(ConsoleFixture, BannerFillsRowsOneToTen) {
    clearScreen(console);
    showBanner(console);
    const auto& s = console.screen;
    EXPECT_EQ(rowText(s, 1), std::string(40, '<') + std::string(40, '>'));
    EXPECT_EQ(rowColours(s, 1), std::string(80, 'b'));
    EXPECT_EQ(rowText(s, 2), "");
    EXPECT_EQ(rowText(s, 3), "    File Converter     <<KELDRAN>>  Ver.3.01    08 Apr.1998.");
    EXPECT_EQ(rowColours(s, 3).substr(0, 25), std::string(25, '6'));
    // Only the seven letters between the angle brackets change colour: offsets 25 to 31 are
    // columns 26 to 32, and 25 + 7 + 28 gives the 60 columns of the text.
    EXPECT_EQ(rowColours(s, 3).substr(25, 7), std::string(7, 'c'));
    EXPECT_EQ(rowColours(s, 3).substr(32, 28), std::string(28, '6'));
    std::string credit = rowText(s, 4);
    EXPECT_EQ(credit.size(), 79u);
    EXPECT_EQ(credit.substr(79 - std::string(kCreditText).size()), kCreditText);
    EXPECT_EQ(rowColours(s, 4)[78], '3');
    EXPECT_EQ(rowText(s, 7), "    This program works to read <.DM>+<.0>+<.1> file in TMA PROGRAM,");
    EXPECT_EQ(rowText(s, 8), "    and to create a new ASCII file <.TMA> in the same DIRECTORY!");
    EXPECT_EQ(rowColours(s, 8)[4], '2');
    EXPECT_EQ(rowText(s, 10), rowText(s, 1));
    EXPECT_EQ(s.row(), 11);
    EXPECT_EQ(s.column(), 1);
    EXPECT_EQ(s.colour(), 7);
}

TEST_F(ConsoleFixture, AskYesNoIgnoresOtherKeysAndWritesUpperCase) {
    struct Case {
        std::vector<std::string> keys;
        std::string answer;
    };
    const Case cases[] = {
        {{"x", "\r", "n"}, "N"}, {{"y"}, "Y"}, {{"Y"}, "Y"}, {{"\x1b", "N"}, "N"}};
    for (const Case& c : cases) {
        // A fresh port and console for each case, so the prompt starts on row 1 and no key is left
        // from the case before.
        ScriptedPort p(c.keys);
        Console con;
        con.port = &p;
        writeText(con, "Q?");
        EXPECT_EQ(askYesNo(con), c.answer);
        EXPECT_EQ(rowText(con.screen, 1), "Q? OK ?   (Y/N)    " + c.answer);
        EXPECT_EQ(con.screen.row(), 2);
    }
}

TEST_F(ConsoleFixture, WaitAnyKeyTakesATypedAheadKeyAndErasesThePrompt) {
    port.type("q");
    locate(console, 23, 1);
    writeText(console, std::string(60, '-'));
    setColor(console, 2);
    waitAnyKey(console);
    const auto& s = console.screen;
    // The dashes show which cells the prompt used: 26 stay, columns 27 to 50 are blanked, and the
    // last 10 stay.
    EXPECT_EQ(rowText(s, 23), std::string(26, '-') + std::string(24, ' ') + std::string(10, '-'));
    EXPECT_EQ(s.cell(23, 27).colour, 4);
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(s.column(), 1);
    EXPECT_EQ(s.colour(), 7);
    EXPECT_EQ(port.waits, 0);
}

TEST_F(ConsoleFixture, OutOfRangeColourAndPositionAreFailureFive) {
    // The values just outside 0 to 31; 31 itself must pass below.
    for (auto bad : {-1, 32}) {
        try {
            setColor(console, bad);
            FAIL() << bad;
        } catch (const Failure& f) {
            EXPECT_EQ(numberOf(f.number), 5);
        }
    }
    EXPECT_NO_THROW(setColor(console, 31));
    // Each position breaks one bound. Row 25 is refused, so 24 is the last row locate accepts.
    const std::pair<int, int> positions[] = {{0, 1}, {25, 1}, {1, 0}, {1, 81}};
    for (auto [row, column] : positions) {
        try {
            locate(console, row, column);
            FAIL() << row << "," << column;
        } catch (const Failure& f) {
            EXPECT_EQ(numberOf(f.number), 5);
        }
    }
}

TEST_F(ConsoleFixture, InterruptAtAKeyWaitWritesBreakAtTheCursor) {
    writeText(console, "Q");
    bool typed = false;
    port.onScreenChanged = [&typed](ScriptedPort& p, const ScreenModel& screen) {
        // Waits for the prompt, so the interrupt meets the key wait and not an earlier write. The
        // flag keeps later screen changes, with the prompt still in row 1, from typing the keys
        // again.
        if (!typed && rowText(screen, 1).find("(Y/N)") != std::string::npos) {
            typed = true;
            p.type("\x03");
            p.type("k");  // typed ahead of the check point, never returned
        }
    };
    EXPECT_THROW(askYesNo(console), Interrupted);
    EXPECT_EQ(rowText(console.screen, 1), "Q OK ?   (Y/N)    *Break*");
    std::string key;
    EXPECT_FALSE(port.takeKey(key));
}

TEST_F(ConsoleFixture, PauseHoldsUntilThePauseKeyComesAgain) {
    port.type("\x13");
    bool resumed = false;
    // Runs while the write is held; the second pause key lets it go on, and the flag proves that
    // the hold took place.
    port.onPaused = [&](ScriptedPort& p) {
        resumed = true;
        p.type("\x13");
    };
    writeText(console, "after");
    EXPECT_TRUE(resumed);
    EXPECT_EQ(rowText(console.screen, 1), "after");
    EXPECT_EQ(port.events.load(), 0u);
}

TEST_F(ConsoleFixture, InterruptDuringPauseEndsIt) {
    port.type("\x13");
    port.onPaused = [](ScriptedPort& p) { p.type("\x03"); };
    EXPECT_THROW(writeText(console, "never"), Interrupted);
    // The held text is dropped, so the break mark stands at column 1.
    EXPECT_EQ(rowText(console.screen, 1), "*Break*");
}

TEST_F(ConsoleFixture, EndOfScriptActsAsTheInterruptKey) {
    EXPECT_THROW(askYesNo(console), Interrupted);
}

}  // namespace
}  // namespace keldran
