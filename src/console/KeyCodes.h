// The keys as pollKey and line entry see them: the console keyboard's codes.
// Character keys are their code-page bytes (one byte, or a double-byte pair);
// keys without a character are control bytes or 0x00 followed by a code.
#pragma once

#include <string_view>

namespace keldran::keys {

inline constexpr std::string_view kReturn = "\x0D";     // Ctrl+M
inline constexpr std::string_view kBackspace = "\x08";  // Ctrl+H
inline constexpr std::string_view kTab = "\x09";        // Ctrl+I
inline constexpr std::string_view kDelete = "\x7F";
inline constexpr std::string_view kInsert = "\x12";     // Ctrl+R
inline constexpr std::string_view kHome = "\x0B";       // HOME/CLR, Ctrl+K
inline constexpr std::string_view kEndOfText = "\x0E";  // End, Ctrl+N
inline constexpr std::string_view kEscape = "\x1B";
inline constexpr std::string_view kRight = "\x1C";
inline constexpr std::string_view kLeft = "\x1D";
inline constexpr std::string_view kUp = "\x1E";
inline constexpr std::string_view kDown = "\x1F";
inline constexpr std::string_view kInterrupt = "\x03";  // Ctrl+C: never queued
inline constexpr std::string_view kPause = "\x13";      // Ctrl+S: never queued

// Keys with an extended code: 0x00 and one byte.
inline constexpr std::string_view kHelp{"\x00\x01", 2};      // F1
inline constexpr std::string_view kRollUp{"\x00\x02", 2};    // Page Down
inline constexpr std::string_view kRollDown{"\x00\x03", 2};  // Page Up
// Function keys F2..F12: 0x00 and 0x10 + n.
inline constexpr char kFunctionBase = 0x10;

}  // namespace keldran::keys
