/*
 * Feeds typed keys to the directory and file name dialogues and checks both the text they return
 * and the screen they leave behind. Keys are queued with typeText before the call, since the
 * dialogue reads them up to the return. The returned text has a backslash for every "!", while the
 * screen keeps the line as typed. Rows are compared as text and as one colour digit per cell, so
 * the colours of label and answer can be checked apart.
 */
#include <gtest/gtest.h>

#include "dialogue/PathDialogues.h"
#include "support/ScriptedPort.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::rowColours;
using test::rowText;
using test::ScriptedPort;

struct DialogueFixture : ::testing::Test, test::ScriptedConsole {
    const ScreenModel& screen() const { return console.screen; }
};

TEST_F(DialogueFixture, DirectoryDialogueShowsItsLinesAndTurnsBangsIntoBackslashes) {
    // Colour 5 is set first so that the 7s expected in row 1 can only come from the dialogue
    // itself.
    setColor(console, 5);
    port.typeText("A:!DATA!\r");
    EXPECT_EQ(enterDirectoryName(console), "A:\\DATA\\");
    EXPECT_EQ(rowText(screen(), 1), "       Please give me the PATH_ and/or DRIVE_name.");
    EXPECT_EQ(rowText(screen(), 2),
              "         Because Koral_SHELL does not accept \\_KEY in some MS-DOS maschine,");
    EXPECT_EQ(rowText(screen(), 3), "         please use !_key as \\_key.");
    EXPECT_EQ(rowColours(screen(), 1).substr(0, 10), std::string(10, '7'));
    EXPECT_EQ(rowText(screen(), 4), "");
    // The typed text is echoed as typed; only the returned text has the backslashes.
    EXPECT_EQ(rowText(screen(), 5), "   Directory.Name = ? A:!DATA!");
    // The label fills 20 cells, three blanks and "Directory.Name = ", in colour 4; the question
    // mark, a blank and the eight typed bytes make the ten cells in colour 3.
    EXPECT_EQ(rowColours(screen(), 5).substr(0, 30), std::string(20, '4') + std::string(10, '3'));
    EXPECT_EQ(screen().row(), 6);
    EXPECT_EQ(screen().column(), 1);
    EXPECT_EQ(screen().colour(), 7);
}

TEST_F(DialogueFixture, FileDialogueStartsWithAnEmptyLineInTheCurrentColour) {
    // No line end follows "before", so the empty line the dialogue starts with only finishes row 1
    // and the message lands in row 2.
    writeText(console, "before");
    setColor(console, 3);
    port.typeText("SAMPLE!\r");
    EXPECT_EQ(enterFileName(console), "SAMPLE\\");
    EXPECT_EQ(rowText(screen(), 1), "before");
    EXPECT_EQ(rowText(screen(), 2), "     When RETURN is given, you can change DIRECTORY.");
    EXPECT_EQ(rowColours(screen(), 2).substr(5, 4), "7777");
    EXPECT_EQ(rowText(screen(), 3), "");
    EXPECT_EQ(rowText(screen(), 4), "   File.Name = ? SAMPLE!");
    EXPECT_EQ(rowColours(screen(), 4).substr(0, 24), std::string(15, '4') + std::string(9, '3'));
    EXPECT_EQ(screen().row(), 5);
    EXPECT_EQ(screen().colour(), 7);
}

TEST_F(DialogueFixture, BangsBecomeBackslashesInsideQuotesAndEverythingElseStays) {
    struct Case {
        const char* typed;
        const char* result;
    };
    // Outer blanks are dropped, and quotes go away but protect the comma: "  !!x!  " gives two
    // backslashes, x and one more.
    const Case cases[] = {
        {"\"A!B, C!\"\r", "A\\B, C\\"},
        {"  !!x!  \r", "\\\\x\\"},
        {"data/sub!\r", "data/sub\\"},
        {"\r", ""},
    };
    for (const Case& c : cases) {
        ScriptedPort p;
        Console con;
        con.port = &p;
        p.typeText(c.typed);
        EXPECT_EQ(enterDirectoryName(con), c.result) << c.typed;
        // The first dialogue has used up the line, so it is queued again for the second one.
        p.typeText(c.typed);
        EXPECT_EQ(enterFileName(con), c.result) << c.typed;
    }
}

TEST_F(DialogueFixture, ABadLineAsksAgainWithoutTheLabel) {
    // The unquoted comma makes the first line bad. It stays visible in row 4, and the new question
    // in row 7 takes X! as the answer.
    port.typeText("A,B\rX!\r");
    EXPECT_EQ(enterFileName(console), "X\\");
    EXPECT_EQ(rowText(screen(), 4), "   File.Name = ? A,B");
    EXPECT_EQ(rowText(screen(), 5), "");
    EXPECT_EQ(rowText(screen(), 6),
              "\x8D\xC4\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2");
    EXPECT_EQ(rowText(screen(), 7), "? X!");
    EXPECT_EQ(rowColours(screen(), 7).substr(0, 4), "3333");
}

}  // namespace
}  // namespace keldran
