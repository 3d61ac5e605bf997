// Conversion between the program's code page (CP932 bytes) and UTF-8, on
// tables made at build time from glibc's iconv "CP932": every function gives
// what iconv gives, on every system, with no iconv at run time. "CP932" keeps
// 0x5C as the backslash and 0x7E as the tilde, as names on the disks use them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldran {

// The code page's double-byte ranges: a lead byte, and a byte that may follow one.
constexpr bool isLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool isTrailByte(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// One character of the code page (one byte, or a lead and trail byte) as
// UTF-8; empty when the code page has no character for it. Given more bytes,
// all of them as iconv converts them at once: empty when it refuses any.
std::string cp932CharToUtf8(std::string_view bytes);

// A whole CP932 text as UTF-8: a byte or pair without a character becomes
// `replacement`.
std::string cp932ToUtf8(std::string_view bytes, std::string_view replacement = "\xEF\xBF\xBD");

// A UTF-8 text as CP932; a character without a CP932 form becomes
// `replacement` (one byte, "?" by default). Bad UTF-8 counts as such a
// character: a byte that starts no sequence, or a cut-off sequence, is one
// replacement for its first byte; a whole-length sequence iconv refuses
// (a bad continuation, an overlong form, a surrogate) is one for all of it.
std::string utf8ToCp932(std::string_view text, char replacement = '?');

// One Unicode scalar as CP932 bytes; empty when there is none.
std::string codePointToCp932(char32_t codePoint);

}  // namespace keldran
