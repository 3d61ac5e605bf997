/*
 * Turns one console key record into a key code string. keyOfRecord() asks the table of virtual
 * keys first and takes the record's character only when the table has none; no state is kept
 * between calls. An empty string means no key.
 */
#include "terminal/windows/ConsoleKeys.h"

#include "console/KeyCodes.h"
#include "terminal/KeyDecoder.h"

namespace keldran::windows {

namespace {

std::string functionKey(int n) {
    if (n == 1) return std::string(keys::kHelp);
    // The first byte is NUL, so the string is built from a character list; from a C string it
    // would come out empty. F5 gives NUL and kFunctionBase + 5.
    return std::string{'\0', static_cast<char>(keys::kFunctionBase + n)};
}

// Keys without a character, by virtual key; empty for any other.
std::string keyOfVirtualKey(WORD key) {
    switch (key) {
        case VK_UP:
            return std::string(keys::kUp);
        case VK_DOWN:
            return std::string(keys::kDown);
        case VK_LEFT:
            return std::string(keys::kLeft);
        case VK_RIGHT:
            return std::string(keys::kRight);
        case VK_HOME:
            return std::string(keys::kHome);
        case VK_END:
            return std::string(keys::kEndOfText);
        case VK_INSERT:
            return std::string(keys::kInsert);
        case VK_DELETE:
            return std::string(keys::kDelete);
        case VK_PRIOR:
            return std::string(keys::kRollDown);  // Page Up
        case VK_NEXT:
            return std::string(keys::kRollUp);  // Page Down
        case VK_BACK:
            return std::string(keys::kBackspace);
        case VK_RETURN:
            return std::string(keys::kReturn);
        case VK_ESCAPE:
            return std::string(keys::kEscape);
        case VK_TAB:
            return std::string(keys::kTab);
        default:
            break;
    }
    // These codes are consecutive: VK_F5 is 0x74, less 0x70 plus 1 makes 5.
    if (key >= VK_F1 && key <= VK_F12) return functionKey(key - VK_F1 + 1);
    return {};
}

std::string keyOfCharacter(wchar_t ch) {
    // Control characters pass as their own byte; only 0x7F is changed.
    if (ch < 0x80) return ch == 0x7F ? std::string(keys::kBackspace) : std::string(1, char(ch));
    return keyOfCodePoint(ch);
}

}  // namespace

std::string keyOfRecord(const KEY_EVENT_RECORD& record) {
    const wchar_t ch = record.uChar.UnicodeChar;
    // Alt and the number pad type their character as Alt is let go.
    if (!record.bKeyDown) return record.wVirtualKeyCode == VK_MENU && ch ? keyOfCharacter(ch) : "";
    // The table goes first because keys such as Return also carry a character.
    if (std::string key = keyOfVirtualKey(record.wVirtualKeyCode); !key.empty()) return key;
    if (ch == 0) return {};
    return keyOfCharacter(ch);
}

}  // namespace keldran::windows
