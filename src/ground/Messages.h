// The two message tables side by side: the dialogue's Japanese texts as CP932
// bytes (the screen model speaks the code page, not UTF-8) and the command
// line's English reasons.
#pragma once

#include <string>
#include <string_view>

#include "ground/FailureNumber.h"

namespace keldran {

// The message of a failure number: a Japanese text ending in "(ERR=n)", or
// the undefined-failure text for a number without an entry.
std::string_view failureMessage(int number);
inline std::string_view failureMessage(FailureNumber number) {
    return failureMessage(numberOf(number));
}

// The reason a failure number stands for, in English, for the command line.
std::string failureReason(FailureNumber number);

// A short English reason for a host error (an errno value).
std::string hostErrorText(int err);

// 未定義のエラーが発生しました(ERR=??)
inline constexpr std::string_view kUndefinedFailureMessage =
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC"
    "\x82\xB5\x82\xBD(ERR=?"  // two literals: "??)" would read as a trigraph
    "?)";

// 何かキーを押してください
inline constexpr std::string_view kExitKeyPrompt =
    "\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

}  // namespace keldran
