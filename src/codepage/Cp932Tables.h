// The code page tables, generated at build time from the build host's iconv
// "CP932" (tools/make_cp932_table.cpp). Only src/codepage reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keldran::cp932 {

// A scalar no table entry has: the byte or pair has no character.
inline constexpr char32_t kNoScalar = 0xFFFFFFFF;

enum ByteKind : uint8_t {
    kRefusedByte = 0,  // iconv refuses the byte wherever it stands
    kSingleByte = 1,   // a character by itself
    kLeadByte = 2,     // starts a pair; alone it is an unfinished character
};

struct ByteEntry {
    uint8_t kind;
    char32_t scalar;  // for kSingleByte
};

struct PairEntry {
    uint16_t code;  // lead << 8 | trail
    char32_t scalar;
};

struct ScalarEntry {
    char32_t scalar;
    uint16_t code;  // one byte (< 0x100) or lead << 8 | trail
};

extern const ByteEntry kByteTable[256];
extern const PairEntry kPairTable[];  // sorted by code
extern const std::size_t kPairCount;
extern const ScalarEntry kScalarTable[];  // sorted by scalar
extern const std::size_t kScalarCount;
// The converter the tables were made from: "glibc 2.36 iconv CP932".
extern const char kTableSource[];

}  // namespace keldran::cp932
