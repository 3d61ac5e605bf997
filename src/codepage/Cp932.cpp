/*
 * Converts between CP932 and UTF-8 with fixed tables and no shared state that changes. Bytes are
 * turned into a Unicode scalar and then into the other encoding, with kNoScalar or code 0 passed
 * up when there is no counterpart. The character functions answer that with an empty string, the
 * text functions with the replacement.
 */
#include "codepage/Cp932.h"

#include <algorithm>

#include "codepage/Cp932Tables.h"
#include "codepage/Utf8.h"

namespace keldran {

namespace {

using cp932::kNoScalar;

char32_t pairScalar(uint8_t lead, uint8_t trail) {
    const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
    const cp932::PairEntry* end = cp932::kPairTable + cp932::kPairCount;
    // A binary search, so kPairTable must stay sorted by code. Lead 0x82 and trail 0xA0 are looked
    // up as 0x82A0; lower_bound gives the first entry not below it, which may be another code or
    // the end.
    auto it = std::lower_bound(cp932::kPairTable, end, code,
                               [](const cp932::PairEntry& e, uint16_t c) { return e.code < c; });
    return it != end && it->code == code ? it->scalar : kNoScalar;
}

// The code for a scalar; 0 when there is none (NUL is reached without the table).
uint16_t scalarCode(char32_t scalar) {
    const cp932::ScalarEntry* end = cp932::kScalarTable + cp932::kScalarCount;
    // This search needs kScalarTable sorted by scalar.
    auto it =
        std::lower_bound(cp932::kScalarTable, end, scalar,
                         [](const cp932::ScalarEntry& e, char32_t s) { return e.scalar < s; });
    return it != end && it->scalar == scalar ? it->code : 0;
}

// The scalar of the character at `i`, moving `i` past it; kNoScalar when
// iconv would refuse it there.
char32_t nextScalar(std::string_view bytes, size_t& i) {
    const auto b = static_cast<uint8_t>(bytes[i++]);
    const cp932::ByteEntry& entry = cp932::kByteTable[b];
    if (entry.kind == cp932::kSingleByte) return entry.scalar;
    // A lead byte that ends the input is refused, and the test also keeps the next line from
    // reading past the end.
    if (entry.kind != cp932::kLeadByte || i == bytes.size()) return kNoScalar;
    return pairScalar(b, static_cast<uint8_t>(bytes[i++]));
}

// Length of the UTF-8 sequence its first byte announces; 0 for none.
size_t sequenceLength(uint8_t b) {
    return b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
}

// The scalar of a whole-length UTF-8 sequence; kNoScalar for a bad
// continuation byte or an overlong form (iconv refuses both).
char32_t decodeSequence(std::string_view seq) {
    static constexpr char32_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Both tables are indexed by the sequence's length, which must be 1 to 4. E3 81 82 starts with
    // 3, becomes 0xC1 and then 0x3042. C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach, and is refused as overlong.
    char32_t scalar = static_cast<uint8_t>(seq[0]) & kLeadBits[seq.size()];
    for (size_t k = 1; k < seq.size(); ++k) {
        const auto c = static_cast<uint8_t>(seq[k]);
        if ((c & 0xC0) != 0x80) return kNoScalar;
        scalar = (scalar << 6) | (c & 0x3F);
    }
    return scalar < kSmallest[seq.size()] ? kNoScalar : scalar;
}

void appendCode(std::string& out, uint16_t code) {
    // Codes up to 0xFF are single bytes; larger ones go out lead byte first, 0x82A0 as 82 A0.
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

}  // namespace

std::string cp932CharToUtf8(std::string_view bytes) {
    if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) < 0x80) return std::string(bytes);
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const char32_t scalar = nextScalar(bytes, i);
        // One refused character empties the whole result, even if earlier ones were converted.
        if (scalar == kNoScalar) return {};
        appendUtf8(out, scalar);
    }
    return out;
}

std::string cp932ToUtf8(std::string_view bytes, std::string_view replacement) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<uint8_t>(bytes[i]);
        size_t width = (isLeadByte(b) && i + 1 < bytes.size() &&
                        isTrailByte(static_cast<uint8_t>(bytes[i + 1])))
                           ? 2
                           : 1;
        std::string one = cp932CharToUtf8(bytes.substr(i, width));
        if (one.empty())
            out.append(replacement);
        else
            out += one;
        i += width;
    }
    return out;
}

std::string codePointToCp932(char32_t codePoint) {
    // ASCII must be answered here: NUL has code 0, which below means no counterpart.
    if (codePoint < 0x80) return std::string(1, static_cast<char>(codePoint));
    std::string out;
    if (const uint16_t code = scalarCode(codePoint); code != 0) appendCode(out, code);
    return out;
}

std::string utf8ToCp932(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t len = sequenceLength(static_cast<uint8_t>(text[i]));
        if (len == 0 || i + len > text.size()) {
            out += replacement;
            ++i;
            continue;
        }
        if (len == 1) {
            out += text[i];
        } else {
            const char32_t scalar = decodeSequence(text.substr(i, len));
            const uint16_t code = scalar == kNoScalar ? 0 : scalarCode(scalar);
            // The whole announced sequence is replaced once, so a four-byte character without a
            // CP932 code leaves one replacement and not four.
            if (code == 0)
                out += replacement;
            else
                appendCode(out, code);
        }
        i += len;
    }
    return out;
}

}  // namespace keldran
