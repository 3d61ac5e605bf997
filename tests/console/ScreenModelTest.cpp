#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "codepage/Cp932.h"
#include "console/ScreenModel.h"
#include "support/TestSupport.h"

namespace keldran {
namespace {

using test::rowText;

TEST(ScreenModel, EightyColumnsThenLineEndAdvancesOneRow) {
    ScreenModel s;
    s.writeText(std::string(80, 'x'));
    EXPECT_TRUE(s.pending());
    EXPECT_EQ(s.row(), 1);
    EXPECT_EQ(s.nextRow(), 2);
    EXPECT_EQ(s.nextColumn(), 1);
    s.lineEnd();
    s.writeText("next");
    EXPECT_EQ(rowText(s, 2), "next");
}

TEST(ScreenModel, LongTextContinuesOnNextRowWithoutWordWrap) {
    ScreenModel s;
    s.moveTo(1, 78);
    s.writeText("abcde");
    EXPECT_EQ(rowText(s, 1).substr(77), "abc");
    EXPECT_EQ(rowText(s, 2), "de");
    EXPECT_EQ(s.column(), 3);
}

TEST(ScreenModel, LineEndOnRow24ScrollsTextAreaOnly) {
    ScreenModel s;
    s.writeText("first");
    s.moveTo(24, 1);
    s.writeText("last");
    s.lineEnd();
    EXPECT_EQ(s.scrollCount(), 1u);
    EXPECT_EQ(rowText(s, 23), "last");
    EXPECT_EQ(rowText(s, 24), "");
    EXPECT_EQ(rowText(s, 25), "");
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(rowText(s, 1), "");  // "first" scrolled away
}

TEST(ScreenModel, PendingOnRow24ReportsRow24) {
    ScreenModel s;
    s.moveTo(24, 1);
    s.writeText(std::string(80, 'y'));
    EXPECT_EQ(s.nextRow(), 24);
    EXPECT_EQ(s.nextColumn(), 1);
    s.writeText("z");  // the pending line end scrolls first
    EXPECT_EQ(rowText(s, 23), std::string(80, 'y'));
    EXPECT_EQ(rowText(s, 24), "z");
}

TEST(ScreenModel, ControlBytes) {
    struct Case {
        const char* name;
        int startColumn;
        std::string text;
        int row, column;
        bool pending;
    };
    const Case cases[] = {
        {"tab from column 1", 1, "\t", 3, 9, false},
        {"tab from a stop moves a whole stop", 9, "\t", 3, 17, false},
        {"tab from 74 passes column 80", 74, "\t", 3, 80, true},
        {"line feed", 5, "\n", 4, 1, false},
        {"carriage return", 5, "\r", 4, 1, false},
        {"home", 5, "\x0b", 1, 1, false},
        {"right", 5, "\x1c", 3, 6, false},
        {"right at row end wraps", 80, "\x1c", 4, 1, false},
        {"left at row start goes up", 1, "\x1d", 2, 80, false},
        {"up", 5, "\x1e", 2, 5, false},
        {"down", 5, "\x1f", 4, 5, false},
    };
    for (const Case& c : cases) {
        ScreenModel s;
        s.moveTo(3, c.startColumn);
        s.writeText(c.text);
        EXPECT_EQ(s.row(), c.row) << c.name;
        EXPECT_EQ(s.column(), c.column) << c.name;
        EXPECT_EQ(s.pending(), c.pending) << c.name;
    }
}

TEST(ScreenModel, CursorMovesNeverLeaveTheTextArea) {
    ScreenModel s;
    s.writeText("\x1d\x1e");
    EXPECT_EQ(s.row(), 1);
    EXPECT_EQ(s.column(), 1);
    s.moveTo(24, 80);
    s.writeText("\x1c\x1f");
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(s.column(), 80);
    EXPECT_EQ(s.scrollCount(), 0u);
}

TEST(ScreenModel, BellClearAndGlyphBytes) {
    ScreenModel s;
    s.writeText("ab\x07");
    EXPECT_EQ(s.bellCount(), 1u);
    EXPECT_EQ(rowText(s, 1), "ab");
    s.writeText("\x0c");
    EXPECT_EQ(rowText(s, 1), "");
    EXPECT_EQ(s.row(), 1);
    s.writeText(std::string("\x00\x1b\x08\x7f", 4));
    EXPECT_EQ(s.cell(1, 1).byte, 0x00);
    EXPECT_EQ(s.cell(1, 2).byte, 0x1b);
    EXPECT_EQ(s.cell(1, 3).byte, 0x08);
    EXPECT_EQ(s.cell(1, 4).byte, 0x7f);
    EXPECT_EQ(s.column(), 5);
}

TEST(ScreenModel, DoubleByteCharactersFillTwoCells) {
    ScreenModel s;
    s.writeText(
        "\x93\xfa"
        "A");  // a kanji, then A
    EXPECT_EQ(s.cell(1, 1).part, CellPart::lead);
    EXPECT_EQ(s.cell(1, 2).part, CellPart::trail);
    EXPECT_EQ(s.cell(1, 2).byte, 0xfa);
    EXPECT_EQ(s.cell(1, 3).byte, 'A');
    // A trail byte of 0x5C belongs to the character, not a path separator.
    s.writeText("\x95\x5c");
    EXPECT_EQ(s.cell(1, 5).part, CellPart::trail);
}

TEST(ScreenModel, DoubleByteAtColumn80StartsTheNextRow) {
    ScreenModel s;
    s.moveTo(1, 80);
    s.writeText("\x82\xa0");
    EXPECT_EQ(s.cell(2, 1).part, CellPart::lead);
    EXPECT_EQ(s.cell(1, 80).byte, ' ');
}

TEST(ScreenModel, LeadByteWithoutTrailIsOneCell) {
    ScreenModel s;
    s.writeText("\x82");
    s.writeText("\x82\x0d");
    EXPECT_EQ(s.cell(1, 1).part, CellPart::single);
    EXPECT_EQ(s.cell(1, 2).part, CellPart::single);
    EXPECT_EQ(s.row(), 2);  // the 0x0D still acts
}

TEST(ScreenModel, OverwritingHalfACharacterBlanksTheOtherHalf) {
    ScreenModel s;
    s.writeText("\x93\xfa\x93\xfa");
    s.moveTo(1, 2);
    s.writeText("x");
    EXPECT_EQ(s.cell(1, 1).byte, ' ');
    EXPECT_EQ(s.cell(1, 1).part, CellPart::single);
    EXPECT_EQ(s.cell(1, 2).byte, 'x');
    EXPECT_EQ(s.cell(1, 3).part, CellPart::lead);
}

// Runs of cells written in one call break the pairs at both of their ends
// and leave whole pairs inside them overwritten, as character by character.
TEST(ScreenModel, ARunOverPairsBreaksOnlyThePairsAtItsEnds) {
    ScreenModel s;
    s.writeText("\x93\xfa\x93\xfa\x93\xfa");  // three pairs in columns 1 to 6
    s.moveTo(1, 2);
    s.writeText("abcd");  // trail of the first pair to lead of the third
    EXPECT_EQ(rowText(s, 1), " abcd");
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(s.cell(1, c).part, CellPart::single) << c;
}

// The text rows are kept as a ring: after many scrolls every row still reads
// in order, the bottom row is blank and row 25 is untouched.
TEST(ScreenModel, ManyScrollsKeepTheRowsInOrder) {
    ScreenModel s;
    s.moveTo(25 - 1, 1);
    for (int line = 1; line <= 100; ++line) {
        s.writeText("line " + std::to_string(line));
        s.lineEnd();
    }
    EXPECT_EQ(s.scrollCount(), 100u);
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(rowText(s, r), "line " + std::to_string(77 + r));
    EXPECT_EQ(rowText(s, 24), "");
    EXPECT_EQ(rowText(s, 25), "");
    s.clearTextArea();
    s.writeText("top");
    EXPECT_EQ(rowText(s, 1), "top");
    EXPECT_EQ(&s.cell(1, 80) - &s.cell(1, 1), 79);  // a row's cells stay contiguous
}

// The same text written at once and one character per call must leave the
// same screen: runs of cells are only a faster way to the same cells.
TEST(ScreenModel, RunsLeaveTheScreenThatOneCharacterAtATimeLeaves) {
    // Mostly text, so that runs are long; the bytes at the edges of the
    // classes (control, lead, trail, katakana) in between.
    const uint8_t alphabet[] = {'a',  'b',  'c',  'd',  ' ',  '~',  0x7f, 0x5c, 0x93, 0xfa,
                                0x82, 0xa0, 0x81, 0x40, 0x80, 0x9f, 0xdf, 0xe0, 0xfc, 0xfd,
                                0xb1, 0x09, 0x0d, 0x1c, 0x1d, 0x1e, 0x1f, 0x0b};
    std::mt19937 random(17);
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
    std::uniform_int_distribution<int> length(1, 400);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = length(random); i > 0; --i) text += static_cast<char>(alphabet[pick(random)]);
        ScreenModel whole;
        ScreenModel single;
        const int row = 1 + round % 24;
        const int column = 1 + round % 80;
        whole.moveTo(row, column);
        single.moveTo(row, column);
        whole.setColor(round % 32);
        single.setColor(round % 32);
        whole.writeText(text);
        const auto* p = reinterpret_cast<const uint8_t*>(text.data());
        const auto* end = p + text.size();
        while (p < end) {
            const size_t size =
                *p >= 0x20 && isLeadByte(*p) && p + 1 < end && isTrailByte(p[1]) ? 2 : 1;
            single.writeText(std::string_view(reinterpret_cast<const char*>(p), size));
            p += size;
        }
        ASSERT_EQ(whole.row(), single.row()) << round;
        ASSERT_EQ(whole.column(), single.column()) << round;
        ASSERT_EQ(whole.pending(), single.pending()) << round;
        ASSERT_EQ(whole.scrollCount(), single.scrollCount()) << round;
        for (int r = 1; r <= kScreenRows; ++r)
            for (int c = 1; c <= kScreenColumns; ++c)
                ASSERT_EQ(whole.cell(r, c), single.cell(r, c)) << round << " at " << r << "," << c;
    }
}

TEST(ScreenModel, CellsTakeTheCurrentColour) {
    ScreenModel s;
    s.setColor(4);
    s.writeText("r");
    s.setColor(27);
    s.writeText("b");
    EXPECT_EQ(s.cell(1, 1).colour, 4);
    EXPECT_EQ(s.cell(1, 2).colour, 27);
    s.clearTextArea();
    EXPECT_EQ(s.colour(), 27);  // clearing keeps the colour number
}

// Every event as text: what a listener is told, cells and all.
struct EventLog : ScreenListener {
    std::string log;
    void onCells(const Cell* cells, int count) override { add("cells", cells, count); }
    void onRun(const Cell* cells, const uint8_t*, int count) override { add("run", cells, count); }
    void onLineEnd() override { log += "end\n"; }
    void onCursorJump() override { log += "jump\n"; }
    void onBell() override { log += "bell\n"; }
    void add(const char* what, const Cell* cells, int count) {
        log += what;
        for (int i = 0; i < count; ++i) {
            log += ' ';
            log += std::to_string(cells[i].byte) + '/' + std::to_string(cells[i].colour) + '/' +
                   std::to_string(static_cast<int>(cells[i].part));
        }
        log += '\n';
    }
};

void expectSameScreens(const ScreenModel& got, const ScreenModel& want, int round) {
    ASSERT_EQ(got.row(), want.row()) << round;
    ASSERT_EQ(got.column(), want.column()) << round;
    ASSERT_EQ(got.pending(), want.pending()) << round;
    ASSERT_EQ(got.scrollCount(), want.scrollCount()) << round;
    ASSERT_EQ(got.changeCount(), want.changeCount()) << round;
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenColumns; ++c)
            ASSERT_EQ(got.cell(r, c), want.cell(r, c)) << round << " at " << r << "," << c;
}

// A made line: seed byte 0 is its length (1 to 80), byte 1 its first digit.
char* makeDigits(const LineSeed& seed, char* out) {
    for (int i = 0; i < seed.bytes[0]; ++i)
        *out++ = static_cast<char>('0' + (seed.bytes[1] + i) % 10);
    return out;
}

// writeLine and writeLineLater keep lines and place only those still on the
// screen when the model is next used: the screen, the cursor, the counts and
// the events must be those of writeText and lineEnd of each line. The lines
// start anywhere, over double-byte characters; some cannot be kept (too
// long, a lead byte, a control), and the model is read or written otherwise
// between some. Half the rounds have no listener, so made lines wait.
TEST(ScreenModel, KeptLinesLeaveWhatWritingEachLineAtOnceLeaves) {
    const uint8_t alphabet[] = {'1',  '2',  '.',  ' ',  '-',  'N',  0x5c, 0x7f,
                                0xb1, 0xdf, 0x82, 0xa0, 0x81, 0x40, 0x09, 0x0d};
    std::mt19937 random(29);
    auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto text = [&](int size, int odd) {
        std::string t;
        for (int i = 0; i < size; ++i)
            t += static_cast<char>(below(100) < odd ? alphabet[below(sizeof alphabet)]
                                                    : alphabet[below(6)]);
        return t;
    };
    for (int round = 0; round < 600; ++round) {
        ScreenModel kept, each;
        EventLog keptEvents, eachEvents;
        for (ScreenModel* s : {&kept, &each}) {
            s->writeText("\x82\xa0 start \x93\xfa");  // pairs for the lines to break
            s->moveTo(1 + round % 24, 1 + (round / 24) % 3 * 39);
            s->setColor(round % 32);
        }
        if (round % 2 == 0) {
            kept.setListener(&keptEvents);
            each.setListener(&eachEvents);
        }
        const int lines = round % 10 == 0 ? 30 + below(600) : below(40);
        for (int line = 0; line < lines; ++line) {
            const int size = below(10) == 0 ? 75 + below(10) : below(60);
            std::string t = text(size, round % 3 == 0 ? 2 : 0);
            if (below(3) == 0) {
                LineSeed seed{};
                seed.bytes[0] = static_cast<unsigned char>(1 + below(80));
                seed.bytes[1] = static_cast<unsigned char>(below(10));
                char made[kMaxMadeLine];
                t.assign(made, makeDigits(seed, made));
                kept.writeLineLater(makeDigits, seed);
            } else {
                kept.writeLine(t);
            }
            each.writeText(t);
            each.lineEnd();
            const int between = below(50);
            if (between == 0) {
                ASSERT_EQ(kept.row(), each.row()) << round;
            } else if (between == 1) {
                ASSERT_EQ(kept.cell(24, 1), each.cell(24, 1)) << round;
            }
            if (between == 2) {
                const int colour = below(32);
                for (ScreenModel* s : {&kept, &each}) s->setColor(colour);
            }
            if (between == 3)
                for (ScreenModel* s : {&kept, &each}) s->writeText("ab");
        }
        expectSameScreens(kept, each, round);
        ASSERT_TRUE(keptEvents.log == eachEvents.log) << round;
    }
}

}  // namespace
}  // namespace keldran
