// The line editor's text and keys, apart from the screen: one key in, the
// changed text, cursor and mode out. Texts are CP932 bytes; a double-byte
// character counts as one character for every key, the limit counts bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keldran {

inline constexpr std::size_t kMaxEntryBytes = 255;

struct EntryLine {
    std::string text;
    std::size_t cursor = 0;   // byte offset 0..text.size(), always at a character start
    bool insertMode = false;  // off: a typed character replaces the one under the cursor
};

struct KeyEffect {
    bool accepted = false;  // RETURN: the text is taken as it stands
    bool bell = false;      // a key without an editing function, or one past the limit
};

KeyEffect applyEditKey(EntryLine& line, std::string_view key);

// Byte length of the character at `at`: 2 for a lead byte with its trail
// byte, else 1 (the screen pairs the bytes by the same rule).
std::size_t characterLength(std::string_view text, std::size_t at);

}  // namespace keldran
