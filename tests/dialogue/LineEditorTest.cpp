// The editor's keys on the text alone: text, cursor, mode and beeps after a
// run of keys from an empty entry.
#include <gtest/gtest.h>

#include <vector>

#include "console/KeyCodes.h"
#include "dialogue/LineEditor.h"
#include "support/ScriptedPort.h"

namespace keldran {
namespace {

using namespace keys;
using test::operator+;

// Two double-byte characters of the code page: あ and い.
const std::string kA = "\x82\xA0";
const std::string kI = "\x82\xA2";

const std::string kWordLeft = "\x02";  // Ctrl+B
// Ctrl+F. A control byte is the place of its letter in the alphabet: F is 6, E is 5, U is 21, J is
// 10 and T is 20.
const std::string kWordRight = "\x06";
const std::string kEraseToEnd = "\x05";
const std::string kEraseLine = "\x15";
const std::string kCtrlJ = "\x0A";
const std::string kCtrlT = "\x14";

// Keys: every byte of `text` as its own key, except the double-byte pairs.
std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> keys;
    // The step is one whole character, so "A" followed by kA gives two keys, the second of two
    // bytes. Control bytes become keys of their own.
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i))
        keys.push_back(text.substr(i, characterLength(text, i)));
    return keys;
}

struct Outcome {
    EntryLine line;
    int bells = 0;
    bool accepted = false;
};

// All keys act on one line that starts empty with insert mode off, so each key sees the text,
// cursor and mode the earlier ones left.
Outcome edit(const std::vector<std::string>& keys) {
    Outcome o;
    for (const std::string& k : keys) {
        KeyEffect e = applyEditKey(o.line, k);
        o.bells += e.bell;
        // Once set, acceptance stays set. The loop does not stop at RETURN, so keys after it would
        // still be applied.
        o.accepted = o.accepted || e.accepted;
    }
    return o;
}

// The defaults stand for insert mode off and no beep, so a case names these only when it expects
// something else.
struct EditCase {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
    // Counted in bytes, not characters: after one double-byte character the cursor is at 2.
    std::size_t cursor;
    bool insert = false;
    int bells = 0;
};

void expectCase(const EditCase& c) {
    Outcome o = edit(c.keys);
    EXPECT_EQ(o.line.text, c.text) << c.name;
    EXPECT_EQ(o.line.cursor, c.cursor) << c.name;
    EXPECT_EQ(o.line.insertMode, c.insert) << c.name;
    EXPECT_EQ(o.bells, c.bells) << c.name;
}

TEST(LineEditorKeys, EditingAndMoving) {
    const std::vector<std::string> abc = typed("ABC");
    // Each + appends one more key to the list. For the second case, the cursor goes from 3 to 2,
    // BS removes the B before it, and "AC" is left with the cursor at 1. The function key needs an
    // explicit length because its first byte is zero, which would otherwise end the string.
    const EditCase cases[] = {
        {"typing", abc, "ABC", 3},
        {"BS before the cursor", abc + kLeft + kBackspace, "AC", 1},
        {"BS at the start deletes under the cursor", abc + kHome + kBackspace, "BC", 0},
        {"BS on an empty text", typed("") + kBackspace, "", 0},
        {"DEL under the cursor", abc + kHome + kDelete, "BC", 0},
        {"DEL at the end", abc + kDelete, "ABC", 3},
        {"left at the start", abc + kHome + kLeft, "ABC", 0},
        {"right moves", abc + kHome + kRight, "ABC", 1},
        {"right at the end appends a blank", abc + kRight, "ABC ", 4},
        {"overwrite after HOME", abc + kHome + "X", "XBC", 1},
        {"HOME switches insert off", abc + kInsert + kHome + "X", "XBC", 1},
        {"INS after moving inserts", abc + kHome + kInsert + "X", "XABC", 1, true},
        {"INS twice", abc + kInsert + kInsert, "ABC", 3},
        {"left switches insert off", abc + kInsert + kLeft + "X", "ABX", 3},
        {"right switches insert off", abc + kHome + kInsert + kRight + "X", "AXC", 2},
        {"Ctrl+N to the end", abc + kHome + kEndOfText + "X", "ABCX", 4},
        {"Ctrl+E erases to the end", typed("ABCDE") + kLeft + kLeft + kEraseToEnd, "ABC", 3},
        {"ESC erases all", abc + kInsert + kEscape, "", 0},
        {"Ctrl+U erases all", abc + kEraseLine, "", 0},
        {"BS and DEL keep insert on", abc + kInsert + kBackspace + kDelete, "AB", 2, true},
        {"Ctrl+J does nothing and ends insert", abc + kInsert + kCtrlJ, "ABC", 3},
        {"Ctrl+T does nothing", abc + kInsert + kCtrlT, "ABC", 3, true},
        {"other control bytes are text",
         typed("A\x01"
               "B"),
         "A\x01"
         "B",
         3},
        {"a function key has no text", abc + std::string("\x00\x12", 2), "ABC", 3},
        {"RETURN in the middle keeps the text", abc + kHome + kInsert + kReturn, "ABC", 0},
    };
    for (const EditCase& c : cases) expectCase(c);
}

TEST(LineEditorKeys, ReturnAcceptsAndEveryOtherKeyDoesNot) {
    // Insert mode is switched on first, to show that RETURN ends it as well as accepting the line.
    Outcome o = edit(typed("AB") + kInsert + kReturn);
    EXPECT_TRUE(o.accepted);
    EXPECT_FALSE(o.line.insertMode);
    // The line feed is the Ctrl+J byte and is not taken for RETURN.
    EXPECT_FALSE(edit(typed("AB\n\t") + kEscape + kHome).accepted);
}

TEST(LineEditorKeys, KeysWithoutAnEditingFunctionBeep) {
    const std::string beepers[] = {std::string(kUp),
                                   std::string(kDown),
                                   std::string(kHelp),
                                   std::string(kRollUp),
                                   std::string(kRollDown),
                                   "\x07",
                                   "\x0C"};
    for (const std::string& key : beepers) {
        // With insert mode on beforehand, the checks show that a refused key changes neither the
        // text nor the mode.
        Outcome o = edit(typed("AB") + kInsert + key);
        // Key codes may be unprintable, so a failure shows the last byte as a number.
        EXPECT_EQ(o.bells, 1) << int(key.back());
        EXPECT_EQ(o.line.text, "AB");
        EXPECT_TRUE(o.line.insertMode);
    }
}

TEST(LineEditorKeys, WordMoves) {
    // Letters, digits and double-byte characters make words; the rest separates.
    const std::string text = "AB  c9," + kA + "x-" + kI;
    struct Move {
        std::vector<std::string> keys;
        std::size_t cursor;
    };
    // The left moves start from the end, at 13, and visit the word starts 11, 7, 4 and 0, where a
    // further move stays. A right move goes to the start of the next word, or to the end after the
    // last one.
    const Move moves[] = {
        {{kWordLeft}, 11},                                  // い
        {{kWordLeft, kWordLeft}, 7},                        // あx
        {{kWordLeft, kWordLeft, kWordLeft}, 4},             // c9
        {{kWordLeft, kWordLeft, kWordLeft, kWordLeft}, 0},  // AB
        {{kWordLeft, kWordLeft, kWordLeft, kWordLeft, kWordLeft}, 0},
        {{std::string(kHome), kWordRight}, 4},
        {{std::string(kHome), kWordRight, kWordRight}, 7},
        {{std::string(kHome), kWordRight, kWordRight, kWordRight}, 11},
        {{std::string(kHome), kWordRight, kWordRight, kWordRight, kWordRight}, 13},  // the end
    };
    for (const Move& m : moves) {
        // Insert mode is on before the moves, so the check below shows that a word move to the
        // left ends it. In the other rows HOME has already done so.
        Outcome o = edit(typed(text) + kInsert + m.keys);
        EXPECT_EQ(o.line.cursor, m.cursor) << m.keys.size();
        EXPECT_FALSE(o.line.insertMode);
    }
    // Unlike the plain right key, a word move at the end appends no blank.
    EXPECT_EQ(edit(typed("AB") + kWordRight).line.cursor, 2u);
}

TEST(LineEditorKeys, DoubleByteCharactersAreOneCharacter) {
    const std::vector<std::string> ai = typed(kA + kI);
    // Overwriting replaces a character, not a byte, so the length can change: "X" over kA shortens
    // the text by one byte, and kA over "A" lengthens it by one.
    const EditCase cases[] = {
        {"typed as one key", ai, kA + kI, 4},
        {"left over one", ai + kLeft, kA + kI, 2},
        {"right over one", ai + kHome + kRight, kA + kI, 2},
        {"BS deletes both bytes", ai + kLeft + kBackspace, kI, 0},
        {"BS at the start", ai + kHome + kBackspace, kI, 0},
        {"DEL deletes both bytes", ai + kHome + kDelete, kI, 0},
        {"overwritten by one byte", ai + kHome + "X", "X" + kI, 1},
        {"one byte overwritten by one", typed("AB") + kHome + kA, kA + "B", 2},
        {"between single bytes", typed("A" + kA + "B") + kLeft + kLeft + kBackspace, kA + "B", 0},
        {"Ctrl+E from the middle", ai + kLeft + kEraseToEnd, kA, 2},
    };
    for (const EditCase& c : cases) expectCase(c);
}

TEST(LineEditorKeys, TabEntersBlanksToTheNextMultipleOfEight) {
    // The blanks needed depend on the cursor: five from 3, but eight from 8, which is already a
    // multiple. When overwriting, each blank replaces one character. In the last case eight blanks
    // replace "A", kA and "B" to "G", nine bytes in all, and only "H" is left.
    const EditCase cases[] = {
        {"from the start", typed("") + kTab, std::string(8, ' '), 8},
        {"from 3", typed("ABC") + kTab, "ABC     ", 8},
        {"from 8", typed("ABCDEFGH") + kTab, "ABCDEFGH        ", 16},
        {"overwrites", typed("ABCDEFGHIJ") + kHome + kTab, "        IJ", 8},
        {"inserts", typed("ABCDEFGHIJ") + kHome + kInsert + kTab, "        ABCDEFGHIJ", 8, true},
        {"over a double-byte character", typed("A" + kA + "BCDEFGH") + kHome + kTab, "        H",
         8},
    };
    for (const EditCase& c : cases) expectCase(c);
}

TEST(LineEditorKeys, TheTextNeverPassesTwoHundredFiftyFiveBytes) {
    const std::string full(255, 'x');
    const std::vector<std::string> f = typed(full);
    // A key that would make the text longer than 255 bytes is refused whole, with one beep and the
    // cursor unmoved. At 254 a double-byte character would give 256, while at 253 it just fits.
    // TAB at 248 needs eight blanks and enters none of them, but at 247 it needs only one.
    // Overwriting byte for byte keeps the length, so it still works on a full line.
    const EditCase cases[] = {
        {"one more character", f + "y", full, 255, false, 1},
        {"right at the end", f + kRight, full, 255, false, 1},
        {"inserted in the middle", f + kHome + kInsert + "y", full, 0, true, 1},
        {"overwritten in the middle", f + kHome + "y", "y" + full.substr(1), 1},
        {"overwritten by a double-byte character", f + kHome + kA, full, 0, false, 1},
        {"a double-byte character at 254", typed(full.substr(1)) + kA, full.substr(1), 254, false,
         1},
        {"a double-byte character at 253", typed(full.substr(2)) + kA, full.substr(2) + kA, 255},
        {"TAB past the limit enters nothing", typed(full.substr(7)) + kTab, full.substr(7), 248,
         false, 1},
        {"TAB up to the limit", typed(full.substr(8)) + kTab, full.substr(8) + " ", 248},
        {"TAB overwriting stays inside", f + kHome + kTab, std::string(8, ' ') + full.substr(8), 8},
    };
    for (const EditCase& c : cases) expectCase(c);
}

}  // namespace
}  // namespace keldran
