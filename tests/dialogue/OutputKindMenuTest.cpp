/*
 * Runs the output kind menu on a scripted console whose keys are all queued beforehand, then
 * checks the kind it returns and the screen it leaves. runMenu does this for both tests and counts
 * the drawings through a hook on screen changes. The expected rows come from the acceptance tests,
 * so both suites share one wording of the menu.
 */
#include <gtest/gtest.h>

#include "acceptance/ScreensOfTheDialogue.h"
#include "dialogue/OutputKindMenu.h"
#include "support/ScriptedPort.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::rowColours;
using test::rowText;
using test::ScriptedPort;

// The menu's rows as the user sees them; the last is the entry row.
const acceptance::Lines kMenuRows = acceptance::menuLines();

struct MenuRun {
    Layout kind = Layout::tab;
    int draws = 0;
    ScreenModel screen;
};

MenuRun runMenu(const std::string& typed) {
    test::ScriptedConsole scripted;
    scripted.port.typeText(typed);
    MenuRun run;
    scripted.port.onScreenChanged = [&run](ScriptedPort&, const ScreenModel& s) {
        // Counts a drawing at its first step: line one stands, the cursor is on row 2 and that row
        // is still empty. A re-asked question further down does not match.
        if (s.row() == 2 && rowText(s, 1) == kMenuRows[0] && rowText(s, 2).empty()) ++run.draws;
    };
    run.kind = chooseOutputKind(scripted.console);
    run.screen = scripted.console.screen;
    return run;
}

TEST(OutputKindMenu, ShowsTheNineteenLinesInTheirColours) {
    MenuRun run = runMenu("1\r");
    EXPECT_EQ(run.kind, Layout::comma);
    EXPECT_EQ(run.draws, 1);
    for (int r = 1; r <= 19; ++r) EXPECT_EQ(rowText(run.screen, r), kMenuRows[r - 1]) << r;
    // rfind with position 0 tests for a prefix, because the typed digit follows the question.
    EXPECT_EQ(rowText(run.screen, 20).rfind("    Which type ? ", 0), 0u) << rowText(run.screen, 20);
    const int green[] = {3, 10, 18};
    for (int r : green) EXPECT_EQ(rowColours(run.screen, r)[4], '2') << r;
    for (int r : {1, 5, 12, 13}) EXPECT_EQ(rowColours(run.screen, r)[11], '7') << r;
    EXPECT_EQ(rowColours(run.screen, 20)[4], '7');
    EXPECT_EQ(run.screen.colour(), 7);
}

TEST(OutputKindMenu, OnlyOneOrTwoLeaveTheMenu) {
    struct Case {
        const char* typed;
        Layout kind;
        int draws;
    };
    const Case cases[] = {
        {"2\r", Layout::tab, 1},
        {"0\r3\r2\r", Layout::tab, 3},  // 0 and 3 redraw the whole menu
        {"1.5\r", Layout::tab, 1},      // rounds to 2
        {"\r1\r", Layout::comma, 2},    // an empty line is 0
        {"-1\r32767\r1\r", Layout::comma, 3},
        {"abc\r1\r", Layout::comma, 1},  // no integer: asked again without a redraw
    };
    for (const Case& c : cases) {
        MenuRun run = runMenu(c.typed);
        EXPECT_EQ(run.kind, c.kind) << c.typed;
        EXPECT_EQ(run.draws, c.draws) << c.typed;
        // The first menu line still on row 1 shows that asking again has not scrolled the menu.
        EXPECT_EQ(rowText(run.screen, 1), kMenuRows[0]) << c.typed;
    }
}

}  // namespace
}  // namespace keldran
