// The texts of the failure report and of the closing key prompt, as CP932
// bytes (the screen model speaks the code page, not UTF-8).
#pragma once

#include <string_view>

namespace keldran {

// The message of a failure number: a Japanese text ending in "(ERR=n)", or
// the undefined-failure text for a number without an entry.
std::string_view failureMessage(int number);

// 未定義のエラーが発生しました(ERR=??)
inline constexpr std::string_view kUndefinedFailureMessage =
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC"
    "\x82\xB5\x82\xBD(ERR=?"  // two literals: "??)" would read as a trigraph
    "?)";

// 何かキーを押してください
inline constexpr std::string_view kExitKeyPrompt =
    "\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

}  // namespace keldran
