// The program's code page (CP932 bytes): the byte classes the screen and the
// line editor need at compile time, and the conversions to and from UTF-8,
// which work on tables of our own (codepage/Cp932.h), so every host converts
// alike and none needs iconv at run time.
#pragma once

#include <cstdint>

#include "codepage/Cp932.h"

namespace keldran {

// The byte classes of the code page: a lead byte and a trail byte make one
// double-byte character.
constexpr bool isLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool isTrailByte(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

}  // namespace keldran
