// Line entry on the screen model: the echo while editing, the line end, and
// the messages of a bad line.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "console/KeyCodes.h"
#include "dialogue/LineEntry.h"
#include "ground/Messages.h"
#include "support/ScriptedPort.h"
#include "support/TestSupport.h"
#include "terminal/PlainStream.h"

namespace keldran {
namespace {

using namespace keys;
using test::operator+;
using test::rowColours;
using test::rowText;
using test::ScriptedPort;

const std::string kA = "\x82\xA0";  // あ
// The text for error number 6, expected above the re-entry message when a number is out of range.
const std::string kOverflow = std::string(failureMessage(6));

// Makes one key of each byte, so a "\r" in the text ends an entry. A double-byte character has to
// be added as an element of its own, as kA is below, or its two bytes would arrive as two keys.
std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

// n must not be negative: the cast would turn it into a huge count.
std::vector<std::string> times(int n, std::string_view key) {
    return std::vector<std::string>(static_cast<std::size_t>(n), std::string(key));
}

// Hands the keys over one at a time, each only once the program waits for
// it, and notes where the screen cursor stood at every wait.
class KeyByKeyPort : public ScriptedPort {
  public:
    // Copies the keys, so the caller may pass a temporary. None of them is queued in the base port
    // yet.
    explicit KeyByKeyPort(const std::vector<std::string>& keys)
        : later_(keys.begin(), keys.end()) {}
    // The position is noted here and not in waitForInput, so cursors[i] belongs to wait i just as
    // long as the editor presents the screen once before each wait. The cursor test checks both
    // counts.
    void present(const ScreenModel& s) override {
        cursors.push_back({s.row(), s.column(), s.pending()});
    }
    void waitForInput() override {
        ++waits;
        // With the keys used up, a further wait raises an interrupt instead of a key, so that an
        // editor that misses its return key is not left waiting for input that cannot come.
        if (later_.empty()) {
            events |= kInterruptPending;
            return;
        }
        type(later_.front());
        later_.pop_front();
    }
    // pending is set when column 80 has been filled and the move to the next row is still held
    // back. Row and column alone could not tell this from a cursor standing on the character in
    // column 80.
    struct Cursor {
        int row, column;
        bool pending;
        bool operator==(const Cursor&) const = default;
    };
    std::vector<Cursor> cursors;

  private:
    // Keys not yet handed over, oldest first.
    std::deque<std::string> later_;
};

// Deriving from the scripted console makes console and port plain names in the tests. type()
// queues all keys before the entry starts, unlike KeyByKeyPort.
struct EntryFixture : ::testing::Test, test::ScriptedConsole {
    void type(const std::vector<std::string>& keys) {
        for (const std::string& k : keys) port.type(k);
    }
};

// Compares more than the visible text: colours, the part of each cell, the cursor and the scroll
// count must agree too. The ASSERT leaves just this function at the first differing cell, so the
// cursor checks are then skipped while the calling test goes on.
void expectSameScreen(const ScreenModel& got, const ScreenModel& want, const char* name) {
    for (int r = 1; r <= kScreenRows; ++r) {
        EXPECT_EQ(rowText(got, r), rowText(want, r)) << name << " row " << r;
        EXPECT_EQ(rowColours(got, r), rowColours(want, r)) << name << " row " << r;
        for (int c = 1; c <= kScreenColumns; ++c)
            ASSERT_EQ(got.cell(r, c).part, want.cell(r, c).part) << name << " " << r << "," << c;
    }
    EXPECT_EQ(got.row(), want.row()) << name;
    EXPECT_EQ(got.column(), want.column()) << name;
    EXPECT_EQ(got.pending(), want.pending()) << name;
    EXPECT_EQ(got.scrollCount(), want.scrollCount()) << name;
}

// However the text was edited, the screen ends as if the final text had
// been written once where the entry began, followed by a line end.
TEST(LineEcho, EndsAsIfTheFinalTextWereWrittenOnce) {
    struct Case {
        const char* name;
        int row, column;
        std::vector<std::string> keys;
    };
    // The prompt takes two columns. From column 1, 100 characters fill columns 3 to 80 of row 5
    // with 78 and put 22 on row 6; deleting 30 leaves 70, which end at column 72, so row 6 has to
    // be blanked again. From row 24, column 50, 29 of the 40 characters fit and the rest scroll
    // the screen, which moves the start of the entry up a row.
    const Case cases[] = {
        {"short", 5, 1, typed("HELLO")},
        {"wraps past column 80", 5, 1, typed(std::string(100, 'w'))},
        {"shrinks back to one row", 5, 1,
         typed(std::string(100, 'w')) + kHome + times(30, kDelete)},
        {"insert shifts the wrapped tail", 5, 30,
         typed(std::string(90, 'i')) + kHome + kInsert + typed("XYZ")},
        {"erase all after a wrap", 5, 1, typed(std::string(150, 'e')) + kEscape + typed("OK")},
        {"Ctrl+E in the middle", 5, 1, typed(std::string(120, 'c')) + times(50, kLeft) + "\x05"},
        {"double-byte character at column 80", 5, 1, typed(std::string(77, 'a')) + kA + kA},
        {"double-byte characters shifted across the row end", 5, 1,
         typed(std::string(76, 'a')) + kA + kA + typed("B") + kHome + kInsert + typed("x") + kHome +
             kDelete + kDelete},
        {"wraps and scrolls at row 24", 24, 50, typed(std::string(40, 's')) + kLeft + kBackspace},
        {"prompt ending at column 80", 3, 79, typed("ABC") + times(3, kBackspace)},
        {"prompt ending at column 80 of row 24", 24, 79, typed("AB") + kBackspace + kBackspace},
        {"text filling its row, cursor back at the end", 7, 1,
         typed(std::string(78, 'f')) + kLeft + kEndOfText + kLeft + kRight},
        {"right at the end and bells", 7, 1, typed("AB") + kRight + kUp + kRight},
    };
    for (const Case& c : cases) {
        test::ScriptedConsole scripted(c.keys + kReturn);
        // The cursor is placed and the prompt written first because editLine gets no start
        // position: the entry begins where the cursor stands.
        locate(scripted.console, c.row, c.column);
        writeText(scripted.console, "? ");
        const std::string text = editLine(scripted.console);

        // The wanted screen is built from the text that editLine returned. This checks that echo
        // and result agree, not that the keys produced the right text; other tests compare the
        // text itself.
        ScreenModel want;
        want.moveTo(c.row, c.column);
        want.writeText("? ");
        want.writeText(text);
        want.lineEnd();
        expectSameScreen(scripted.console.screen, want, c.name);
    }
}

// The same on runs of keys drawn from every editing key, from starts that
// include the row end; the rows below the start leave room, so none scrolls.
// A lead byte typed alone pairs with whatever follows it, on the screen too.
TEST(LineEcho, RandomEditsEndAsIfWrittenOnce) {
    // Return is left out, as it would end the entry before the remaining keys were used. Escape is
    // left out too and added at the end of some runs, since it would keep wiping the text.
    const std::vector<std::string> pool = {"a",
                                           "b",
                                           " ",
                                           ",",
                                           kA,
                                           "\x88\x9F",
                                           "\xB1",
                                           "\x81",
                                           std::string(kBackspace),
                                           std::string(kDelete),
                                           std::string(kInsert),
                                           std::string(kLeft),
                                           std::string(kRight),
                                           std::string(kHome),
                                           std::string(kEndOfText),
                                           "\x02",
                                           "\x06",
                                           "\x05",
                                           std::string(kTab),
                                           std::string(kUp)};
    // The fixed seed repeats the same runs each time. Plain remainders are used because the
    // standard fixes the numbers of mt19937 but not those of its distributions, so a failing run
    // number means the same with every library.
    std::mt19937 random(20240611);
    for (int run = 0; run < 400; ++run) {
        const int column = 1 + static_cast<int>(random() % kScreenColumns);
        std::vector<std::string> keys;
        const int count = 1 + static_cast<int>(random() % 200);
        for (int k = 0; k < count; ++k) {
            // Mostly characters, so that texts grow over several rows.
            const std::size_t pick = random() % (pool.size() + 8);
            // The pool has 20 entries, so pick runs from 0 to 27 and the last eight values become
            // the letters c to j: 20 % 8 is 4, which gives g.
            keys.push_back(pick < pool.size() ? pool[pick]
                                              : std::string(1, static_cast<char>('c' + pick % 8)));
        }
        // About one run in ten wipes its text at the end, so every row it had grown over must come
        // out blank.
        if (random() % 10 == 0) keys.push_back(std::string(kEscape));
        test::ScriptedConsole scripted(keys + kReturn);
        locate(scripted.console, 19, column);
        writeText(scripted.console, "?");
        const std::string text = editLine(scripted.console);

        ScreenModel want;
        want.moveTo(19, column);
        want.writeText("?");
        want.writeText(text);
        want.lineEnd();
        const std::string name = "run " + std::to_string(run);
        expectSameScreen(scripted.console.screen, want, name.c_str());
        // One broken run can report many rows, so the first failing run ends the loop.
        if (HasFailure()) break;
    }
}

TEST(LineEcho, ScreenCursorFollowsTheTextCursor) {
    // Each key is handed over at its own wait, so the first position noted is the one before any
    // key, and the return key adds none after it.
    test::ScriptedConsoleOf<KeyByKeyPort> scripted(typed("ABCDE") + kHome + kRight + kEndOfText +
                                                   kA + kLeft + kReturn);
    writeText(scripted.console, "? ");
    EXPECT_EQ(editLine(scripted.console), "ABCDE" + kA);
    using C = KeyByKeyPort::Cursor;
    // The text starts at column 3, behind the prompt. HOME goes back there, the end key goes to
    // column 8 behind the five letters, and the double-byte character moves the cursor two columns
    // to 10, as does the step left over it, back to 8.
    const std::vector<C> want = {{1, 3, false}, {1, 4, false},  {1, 5, false}, {1, 6, false},
                                 {1, 7, false}, {1, 8, false},  {1, 3, false}, {1, 4, false},
                                 {1, 8, false}, {1, 10, false}, {1, 8, false}};
    EXPECT_EQ(scripted.port.cursors, want);
    EXPECT_EQ(scripted.port.waits, 11);  // one wait per key: the editor blocks, it does not spin
    EXPECT_EQ(scripted.console.screen.row(), 2);
}

TEST(LineEcho, AtTheEndOfAFullRowTheCursorIsPending) {
    test::ScriptedConsoleOf<KeyByKeyPort> scripted(typed(std::string(78, 'f')) + kLeft +
                                                   kEndOfText + kReturn);
    writeText(scripted.console, "? ");
    editLine(scripted.console);
    // 78 letters and three more keys make 81 waits. Index i is the state after i keys, so 78 is
    // the full row, 79 the step left and 80 the return to the end. The size is asserted first
    // because the lines below index into the list.
    ASSERT_EQ(scripted.port.cursors.size(), 81u);
    EXPECT_EQ(scripted.port.cursors[78], (KeyByKeyPort::Cursor{1, 80, true}));
    EXPECT_EQ(scripted.port.cursors[79], (KeyByKeyPort::Cursor{1, 80, false}));
    EXPECT_EQ(scripted.port.cursors[80], (KeyByKeyPort::Cursor{1, 80, true}));
    EXPECT_EQ(scripted.console.screen.row(), 2);  // the line end after a full row is one row
}

// Piped output is the plain text stream of the model: typing straight on
// must not break the line, nor add an empty one after it.
TEST_F(EntryFixture, TypingStraightOnKeepsThePipedEchoOneLine) {
    PlainStream plain;
    console.screen.setListener(&plain);
    // Both lines are queued at once. The first entry must stop at its return and leave "7\r" for
    // the second.
    type(typed("DATA!SUB\r7\r"));
    EXPECT_EQ(readTextEntry(console, "Dir "), "DATA!SUB");
    EXPECT_EQ(readIntegerEntry(console, ""), 7);
    EXPECT_EQ(plain.text(), "Dir ? DATA!SUB\n? 7\n");
    // The listener is a local object while the console belongs to the fixture and outlives it, so
    // the pointer has to be taken back before the test body ends.
    console.screen.setListener(nullptr);
}

TEST_F(EntryFixture, EchoTakesTheCurrentColourAndBeepsRingTheBell) {
    setColor(console, 3);
    // The up key, the help key and the byte 7 ring once each and leave no trace in the text, hence
    // three bells.
    type(typed("AB") + kUp + std::string(kHelp) + "\x07" + kReturn);
    EXPECT_EQ(readTextEntry(console, "Name "), "AB");
    EXPECT_EQ(rowText(console.screen, 1), "Name ? AB");
    // Nine columns cover label, question mark and text: "Name ? AB" takes the colour as a whole.
    EXPECT_EQ(rowColours(console.screen, 1).substr(0, 9), std::string(9, '3'));
    EXPECT_EQ(console.screen.bellCount(), 3u);
}

TEST_F(EntryFixture, ASecondItemAsksAgainWithoutTheLabel) {
    setColor(console, 4);
    // The caller writes this label itself and passes an empty one to the entry, so the entry
    // cannot repeat it: row 4 starts with the bare question mark.
    writeText(console, "   File.Name = ");
    setColor(console, 3);
    type(typed("A,B\r  SAMPLE  \r"));
    EXPECT_EQ(readTextEntry(console, ""), "SAMPLE");
    const ScreenModel& s = console.screen;
    EXPECT_EQ(rowText(s, 1), "   File.Name = ? A,B");
    EXPECT_EQ(rowText(s, 2), "");
    EXPECT_EQ(rowText(s, 3), kReentryMessage);
    // The echo keeps the leading blanks as typed, though the returned item has lost them.
    EXPECT_EQ(rowText(s, 4), "?   SAMPLE");
    EXPECT_EQ(s.row(), 5);
    EXPECT_EQ(s.column(), 1);
}

TEST_F(EntryFixture, IntegerEntryAsksAgainAfterABadLineAndAnOverflow) {
    type(typed("2x\r99999\r 1.5\r"));
    EXPECT_EQ(readIntegerEntry(console, "    Which type "), 2);
    const ScreenModel& s = console.screen;
    // Here the label is passed in, so it comes back with every question. A bad line gives the
    // re-entry message alone; 99999 gives the overflow message first. Either way an empty row
    // follows the entry, and the next question comes right below the messages.
    const std::string rows[] = {"    Which type ? 2x",
                                "",
                                std::string(kReentryMessage),
                                "    Which type ? 99999",
                                "",
                                kOverflow,
                                std::string(kReentryMessage),
                                "    Which type ?  1.5"};
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(rowText(s, r), rows[r - 1]) << r;
    EXPECT_EQ(s.row(), 9);
}

TEST_F(EntryFixture, AnEmptyLineIsAnEmptyTextOrZero) {
    // Two returns serve two entries. An empty line is a valid answer to both, so neither asks
    // again and the second question stands on row 2.
    type({std::string(kReturn), std::string(kReturn)});
    EXPECT_EQ(readTextEntry(console, ""), "");
    EXPECT_EQ(readIntegerEntry(console, ""), 0);
    EXPECT_EQ(rowText(console.screen, 1), "?");
    EXPECT_EQ(rowText(console.screen, 2), "?");
    EXPECT_EQ(console.screen.row(), 3);
}

TEST_F(EntryFixture, RightAtTheEndGivesABlankThatTheTextItemDrops) {
    type(typed("ABC") + kRight + kReturn);
    EXPECT_EQ(readTextEntry(console, ""), "ABC");
}

// Text left over from LONG would show behind the Y, and insert mode outliving HOME would give YX.
TEST_F(EntryFixture, EveryEntryStartsEmptyInOverwriteMode) {
    type(typed("LONG") + kReturn + kInsert + typed("X") + kHome + typed("Y") + kReturn);
    EXPECT_EQ(readTextEntry(console, ""), "LONG");
    EXPECT_EQ(readTextEntry(console, ""), "Y");  // INS on, HOME off again: Y overwrites X
}

}  // namespace
}  // namespace keldran
