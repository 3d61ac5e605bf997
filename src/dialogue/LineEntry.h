// Line entry: a prompt, "? ", a line typed with the line editor (echoed as it
// is edited), and one item taken from it; a bad line is asked for again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/Console.h"

namespace keldran {

std::string readTextEntry(Console& console, std::string_view prompt);
int16_t readIntegerEntry(Console& console, std::string_view prompt);

// One line typed at the cursor, echoed from there; ends with a line end.
std::string editLine(Console& console);

// The text item of a line; nothing for a bad line (a second item, or
// something after the closing quote).
std::optional<std::string> parseTextItem(std::string_view line);

enum class IntegerStatus { ok, bad, overflow };
struct IntegerItem {
    IntegerStatus status = IntegerStatus::bad;
    int16_t value = 0;
};
// A decimal number rounded to the nearest integer, ties to even; blanks
// anywhere are ignored and a blank line is 0.
IntegerItem parseIntegerItem(std::string_view line);

// 再入力してください
inline constexpr std::string_view kReentryMessage =
    "\x8D\xC4\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

}  // namespace keldran
