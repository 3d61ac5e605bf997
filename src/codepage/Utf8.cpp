/*
 * Encodes one scalar in one to four bytes, its size choosing the branch, after values without a
 * form are replaced.
 */
#include "codepage/Utf8.h"

namespace keldran {

void appendUtf8(std::string& out, char32_t scalar) {
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) scalar = 0xFFFD;
    auto put = [&out](char32_t bits) { out += static_cast<char>(bits); };
    if (scalar < 0x80) {
        put(scalar);
    } else if (scalar < 0x800) {
        put(0xC0 | (scalar >> 6));
        put(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        // The replacement U+FFFD comes this way: 0xF, 0x3F and 0x3D go into the three bytes,
        // giving EF BF BD.
        put(0xE0 | (scalar >> 12));
        put(0x80 | ((scalar >> 6) & 0x3F));
        put(0x80 | (scalar & 0x3F));
    } else {
        put(0xF0 | (scalar >> 18));
        put(0x80 | ((scalar >> 12) & 0x3F));
        put(0x80 | ((scalar >> 6) & 0x3F));
        put(0x80 | (scalar & 0x3F));
    }
}

}  // namespace keldran
