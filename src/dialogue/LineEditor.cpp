/*
 * Applies one key at a time to an entry line: its text, a cursor counted in bytes, and the insert
 * mode. applyEditKey sorts keys by their form, the helpers change the line, and the returned
 * KeyEffect says whether the entry is finished and whether to beep. Characters take one or two
 * bytes, so movement and erasing go through characterLength, and after each key that is not empty
 * the cursor is brought back to a character boundary.
 */
#include "dialogue/LineEditor.h"

#include "console/KeyCodes.h"
#include "console/ScreenModel.h"

namespace keldran {

namespace {

// Control keys that KeyCodes.h leaves to the editor.
constexpr char kWordLeft = 0x02;     // Ctrl+B
constexpr char kEraseToEnd = 0x05;   // Ctrl+E
constexpr char kWordRight = 0x06;    // Ctrl+F
constexpr char kBell = 0x07;         // Ctrl+G
constexpr char kLineFeed = 0x0A;     // Ctrl+J
constexpr char kFormFeed = 0x0C;     // Ctrl+L
constexpr char kNoOperation = 0x14;  // Ctrl+T
constexpr char kEraseLine = 0x15;    // Ctrl+U

// Walks from the start of the text because a byte alone does not tell whether it is the second
// half of a pair. For bytes 83 41 42 and at = 3 it steps over the pair and gives 2; for at = 2 it
// gives 0. At 0 it stays at 0.
std::size_t previousStart(std::string_view text, std::size_t at) {
    std::size_t i = 0;
    while (i + characterLength(text, i) < at) i += characterLength(text, i);
    return i;
}

// Every two-byte character counts as part of a word, punctuation included. Of the single bytes
// only ASCII letters and digits do.
bool isWordAt(std::string_view text, std::size_t at) {
    if (characterLength(text, at) == 2) return true;
    const char c = text[at];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A character typed into `text` at `cursor`; false when it would pass the limit.
bool enterCharacter(std::string& text, std::size_t& cursor, bool insert, std::string_view c) {
    // The change is made on a copy, so a refusal leaves text and cursor as they were. Overwriting
    // can also hit the limit: a two-byte character over a one-byte one makes the text a byte
    // longer.
    std::string next = text;
    if (insert || cursor == next.size())
        next.insert(cursor, c);
    else
        next.replace(cursor, characterLength(next, cursor), c);
    if (next.size() > kMaxEntryBytes) return false;
    text = std::move(next);
    cursor += c.size();
    return true;
}

KeyEffect typeCharacter(EntryLine& line, std::string_view c) {
    if (!enterCharacter(line.text, line.cursor, line.insertMode, c)) return {false, true};
    return {};
}

// Blanks up to the next multiple of 8, all of them or none.
KeyEffect typeTab(EntryLine& line) {
    std::string text = line.text;
    std::size_t cursor = line.cursor;
    // Gives 1 to 8 blanks: 3 from cursor 5, and 8 from cursor 8. In overwrite mode they replace
    // the characters they pass.
    const std::size_t blanks = 8 - cursor % 8;
    for (std::size_t i = 0; i < blanks; ++i)
        if (!enterCharacter(text, cursor, line.insertMode, " ")) return {false, true};
    line.text = std::move(text);
    line.cursor = cursor;
    return {};
}

// Removes the whole character, so `at` must be a character start; both halves of a pair go
// together.
void deleteAt(EntryLine& line, std::size_t at) {
    line.text.erase(at, characterLength(line.text, at));
}

void backspace(EntryLine& line) {
    if (line.cursor > 0) {
        line.cursor = previousStart(line.text, line.cursor);
        deleteAt(line, line.cursor);
    } else if (!line.text.empty()) {
        // At the start of the line there is nothing to the left, so the first character is removed
        // instead and the cursor stays.
        deleteAt(line, 0);
    }
}

KeyEffect cursorRight(EntryLine& line) {
    if (line.cursor < line.text.size()) {
        line.cursor += characterLength(line.text, line.cursor);
    } else {
        // At the end of the text the key adds a blank to move onto. A full line refuses with a
        // beep and, by returning here, keeps its insert mode.
        if (line.text.size() >= kMaxEntryBytes) return {false, true};
        line.text += ' ';
        ++line.cursor;
    }
    line.insertMode = false;
    return {};
}

// Skips separators to the left, then the word before them. In "ab, cd" the cursor goes from 6 to
// 4, then from 4 to 0.
void wordLeft(EntryLine& line) {
    std::string_view t = line.text;
    std::size_t p = line.cursor;
    while (p > 0 && !isWordAt(t, previousStart(t, p))) p = previousStart(t, p);
    while (p > 0 && isWordAt(t, previousStart(t, p))) p = previousStart(t, p);
    line.cursor = p;
}

// Skips the rest of the word first, then the separators, so it stops at the next word's start or
// at the end of the text: in "ab, cd" from 0 to 4.
void wordRight(EntryLine& line) {
    std::string_view t = line.text;
    std::size_t p = line.cursor;
    while (p < t.size() && isWordAt(t, p)) p += characterLength(t, p);
    while (p < t.size() && !isWordAt(t, p)) p += characterLength(t, p);
    line.cursor = p;
}

// A key that moves or erases and leaves overwrite mode behind.
KeyEffect applyModeEndingKey(EntryLine& line, char key) {
    switch (key) {
        case keys::kLeft[0]:
            if (line.cursor > 0) line.cursor = previousStart(line.text, line.cursor);
            break;
        case keys::kHome[0]:
            line.cursor = 0;
            break;
        case keys::kEndOfText[0]:
            line.cursor = line.text.size();
            break;
        case kWordLeft:
            wordLeft(line);
            break;
        case kWordRight:
            wordRight(line);
            break;
        case kEraseToEnd:
            // erase throws for a position past the end, so the cursor must never exceed the text's
            // size.
            line.text.erase(line.cursor);
            break;
        case keys::kEscape[0]:
        case kEraseLine:
            line.text.clear();
            line.cursor = 0;
            break;
        default:
            break;  // Ctrl+J: nothing but the mode
    }
    line.insertMode = false;
    return {};
}

KeyEffect applySingleByteKey(EntryLine& line, char key) {
    switch (key) {
        case keys::kReturn[0]:
            // The text stays as it is; only the insert mode is reset as the entry finishes.
            line.insertMode = false;
            return {true, false};
        case keys::kBackspace[0]:
            backspace(line);
            return {};
        case keys::kDelete[0]:
            // Beyond the last character there is nothing to erase, and the key passes without a
            // beep. Insert mode survives this key, as it does Backspace, Tab and typing.
            if (line.cursor < line.text.size()) deleteAt(line, line.cursor);
            return {};
        case keys::kInsert[0]:
            line.insertMode = !line.insertMode;
            return {};
        case keys::kRight[0]:
            return cursorRight(line);
        case keys::kTab[0]:
            return typeTab(line);
        case keys::kLeft[0]:
        case keys::kHome[0]:
        case keys::kEndOfText[0]:
        case kWordLeft:
        case kWordRight:
        case kEraseToEnd:
        case keys::kEscape[0]:
        case kEraseLine:
        case kLineFeed:
            return applyModeEndingKey(line, key);
        // Swallowed without a beep, and unlike Ctrl+J it leaves the insert mode alone.
        case kNoOperation:
            return {};
        case keys::kUp[0]:
        case keys::kDown[0]:
        case kBell:
        case kFormFeed:
            return {false, true};
        default:
            // Bytes without a case above are entered as text, including half of a two-byte
            // character arriving alone.
            return typeCharacter(line, std::string_view(&key, 1));
    }
}

// 0x00 and a code: HELP and the ROLL keys beep; function keys have no text.
KeyEffect applyExtendedKey(std::string_view key) {
    if (key == keys::kHelp || key == keys::kRollUp || key == keys::kRollDown) return {false, true};
    return {};
}

// A byte typed alone that pairs with its neighbour leaves the cursor inside
// a character; it moves on to that character's end.
void keepCursorOnCharacterStart(EntryLine& line) {
    // Typing 83 alone in front of 41 gives one pair with the cursor at 1; the walk goes from 0 to
    // 2 and the cursor lands behind the pair. A cursor already on a boundary is left there.
    std::size_t i = 0;
    while (i < line.cursor) i += characterLength(line.text, i);
    line.cursor = i;
}

}  // namespace

// Right only when `at` is a character start, since a second byte can itself look like a lead byte.
// A lead byte at the end of the text, or without a fitting trail byte, counts as one, so a step
// never passes the end.
std::size_t characterLength(std::string_view text, std::size_t at) {
    if (at + 1 < text.size() && isLeadByte(static_cast<uint8_t>(text[at])) &&
        isTrailByte(static_cast<uint8_t>(text[at + 1])))
        return 2;
    return 1;
}

KeyEffect applyEditKey(EntryLine& line, std::string_view key) {
    KeyEffect effect;
    if (key.empty()) return effect;
    // Tested ahead of the general two-byte case, which would otherwise enter an extended key's
    // bytes as a character.
    if (key.size() == 2 && key[0] == '\0')
        effect = applyExtendedKey(key);
    else if (key.size() == 1)
        effect = applySingleByteKey(line, key[0]);
    else
        effect = typeCharacter(line, key);
    keepCursorOnCharacterStart(line);
    return effect;
}

}  // namespace keldran
