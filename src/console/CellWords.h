// Eight bytes, or cells, at a time as 64-bit words: the echo of a
// conversion writes every byte into the screen and, piped, out again, and
// the three-byte cells taken one by one cost more than the rest of the line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/ScreenModel.h"

namespace keldran::cellwords {

static_assert(sizeof(Cell) == 3 && static_cast<uint8_t>(CellPart::single) == 0);

// The word way is written for little-endian hosts; others go cell by cell.
inline constexpr bool kWordsWork = std::endian::native == std::endian::little;

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighs = 0x8080808080808080u;

inline uint64_t load8(const uint8_t* bytes) {
    uint64_t x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

// Whether some byte of x is below n (n <= 0x80).
constexpr bool hasByteBelow(uint64_t x, uint8_t n) {
    return ((x - kOnes * n) & ~x & kHighs) != 0;
}
constexpr bool hasByte(uint64_t x, uint8_t b) {
    return hasByteBelow(x ^ (kOnes * b), 1);
}

// Whether all eight bytes are 0x20 to 0x7F: each a cell of its own.
constexpr bool allAsciiText(uint64_t x) {
    return (x & kHighs) == 0 && !hasByteBelow(x, 0x20);
}

// Whether all eight bytes are 0x20 to 0x7E but 0x5C: each its own glyph.
constexpr bool allSelfGlyphs(uint64_t x) {
    return allAsciiText(x) && !hasByte(x, 0x7F) && !hasByte(x, 0x5C);
}

// Whether test holds for every word of the size bytes at p (size >= 8): the
// last word overlaps the one before it rather than leaving bytes to go one by one.
template <class Test>
bool everyWord(const uint8_t* p, std::size_t size, Test test) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8)
        if (!test(load8(p + i))) return false;
    return i == size || test(load8(p + size - 8));
}

// Sixteen bytes at a time where a line is that long, as signed bytes: those
// of 0x80 and above are below zero, so one comparison finds them and the
// controls. The vectors' findings are gathered and asked once.
using Bytes16 = int8_t __attribute__((vector_size(16)));

inline Bytes16 load16(const uint8_t* bytes) {
    Bytes16 x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

// All ones in each byte where allAsciiText does not hold.
inline Bytes16 notAsciiText16(Bytes16 x) {
    return x < 0x20;
}

// What a line's bytes are, found in one pass: each a cell of its own by its
// value alone (allAsciiText), and each its own glyph as well (allSelfGlyphs).
struct LineBytes {
    bool asciiText;
    bool selfGlyphs;
};

inline LineBytes lineBytesOf(const uint8_t* p, std::size_t size) {
    if (size >= 16) {
        // The bytes below 0x20 or above 0x7F; then 0x7F and 0x5C, which are
        // text but other glyphs.
        Bytes16 notAscii{}, otherGlyph{};
        const std::size_t last = size - 16;
        for (std::size_t i = 0;; i += 16) {
            const Bytes16 x = load16(p + (i < last ? i : last));
            notAscii |= notAsciiText16(x);
            otherGlyph |= (x == 0x7F) | (x == 0x5C);
            if (i >= last) break;
        }
        uint64_t halves[4];
        std::memcpy(halves, &notAscii, sizeof notAscii);
        std::memcpy(halves + 2, &otherGlyph, sizeof otherGlyph);
        const bool asciiText = (halves[0] | halves[1]) == 0;
        return {asciiText, asciiText && (halves[2] | halves[3]) == 0};
    }
    if (size >= 8) return {everyWord(p, size, allAsciiText), everyWord(p, size, allSelfGlyphs)};
    LineBytes kind{true, true};
    for (std::size_t i = 0; i < size; ++i) {
        kind.asciiText = kind.asciiText && p[i] >= 0x20 && p[i] <= 0x7F;
        kind.selfGlyphs = kind.selfGlyphs && p[i] >= 0x20 && p[i] <= 0x7E && p[i] != 0x5C;
    }
    return kind;
}

// Eight single cells of the bytes of x in one colour, at out.
inline void storeCells8(Cell* out, uint64_t x, uint8_t colour) {
    const uint64_t c = colour;
    const uint64_t w0 =
        (x & 0xFF) | (x & 0xFF00) << 16 | (x & 0xFF0000) << 32 | c << 8 | c << 32 | c << 56;
    const uint64_t w1 = (x & 0xFF000000) >> 16 | (x & 0xFF00000000) | (x & 0xFF0000000000) << 16 |
                        c << 16 | c << 40;
    const uint64_t w2 =
        (x & 0xFF000000000000) >> 32 | (x & 0xFF00000000000000) >> 16 | c | c << 24 | c << 48;
    // One store a word: a copy of the three at once would wait on them.
    auto* at = reinterpret_cast<unsigned char*>(out);
    std::memcpy(at, &w0, 8);
    std::memcpy(at + 8, &w1, 8);
    std::memcpy(at + 16, &w2, 8);
}

}  // namespace keldran::cellwords
