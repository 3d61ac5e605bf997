// The code page on its tables, on every host: characters where CP932 and
// other Shift JIS tables differ, refusals, replacements, and one digest of all
// one- and two-byte strings and all scalars, which the Windows build must give
// as the Linux build does (there, Cp932IconvTest checks each string against iconv).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "codepage/Cp932.h"
#include "codepage/Utf8.h"

namespace keldran {
namespace {

struct Character {
    std::string_view cp932;
    std::string_view utf8;
};

// Each pair converts both ways.
constexpr Character kRoundTrips[] = {
    {"\x5C", "\\"},                                    // the backslash, not the yen sign
    {"\x7E", "~"},                                     // the tilde, not the overline
    {"\xB1", "\xEF\xBD\xB1"},                          // half-width katakana A
    {"\x82\xA0", "\xE3\x81\x82"},                      // hiragana a
    {"\x81\x5C", "\xE2\x80\x95"},                      // horizontal bar U+2015
    {"\x81\x5F", "\xEF\xBC\xBC"},                      // fullwidth reverse solidus
    {"\x81\x60", "\xEF\xBD\x9E"},                      // fullwidth tilde
    {"\x87\x40", "\xE2\x91\xA0"},                      // circled one (the NEC row)
    {"\xFA\x40", "\xE2\x85\xB0"},                      // small roman one (the IBM rows)
    {"\xF0\x40", "\xEE\x80\x80"},                      // the first user-defined character, U+E000
    {"\x8D\xC4\x93\xFC", "\xE5\x86\x8D\xE5\x85\xA5"},  // two characters
};

TEST(Cp932, CharactersConvertBothWays) {
    for (const Character& c : kRoundTrips) {
        EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(cp932CharToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932);
    }
}

TEST(Cp932, DuplicatesEncodeToTheOneCodeIconvChooses) {
    EXPECT_EQ(cp932ToUtf8("\xEE\xEF"), "\xE2\x85\xB0");  // the NEC-selected copy of U+2170
    EXPECT_EQ(codePointToCp932(0x2170), "\xFA\x40");
    EXPECT_EQ(codePointToCp932(0xFFE2), "\x81\xCA");  // not 0xFA54, also U+FFE2
    EXPECT_EQ(codePointToCp932(0xA5), "\x5C");        // the yen sign falls back to 0x5C
    EXPECT_EQ(codePointToCp932(0x203E), "\x7E");
    EXPECT_EQ(codePointToCp932(0xA6), "");
}

TEST(Cp932, BytesWithoutACharacterBecomeTheReplacement) {
    struct Case {
        std::string_view bytes, text;
    } cases[] = {
        {"\x80", "<>"},
        {"\xA0", "<>"},
        {"\xFD\xFE\xFF", "<><><>"},
        {"\x81", "<>"},       // a lead byte at the end
        {"\x81\x20", "<> "},  // a lead byte before a byte that cannot follow it
        {"\x85\x40", "<>"},   // an unassigned pair
        {"a\x82\xA0\x82", "a\xE3\x81\x82<>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp932ToUtf8(c.bytes, "<>"), c.text);
        EXPECT_EQ(cp932CharToUtf8(c.bytes), "");
    }
    EXPECT_EQ(cp932ToUtf8("\x85\x40"), "\xEF\xBF\xBD");
}

TEST(Cp932, BadUtf8BecomesTheReplacement) {
    struct Case {
        std::string_view text, bytes;
    } cases[] = {
        {"\x80z", "?z"},            // a continuation byte alone
        {"\xE3\x81", "??"},         // a cut sequence: one for each byte
        {"\xC0\xAF", "?"},          // an overlong slash: one for the sequence
        {"\xED\xA0\x80", "?"},      // a surrogate
        {"\xF4\x90\x80\x80", "?"},  // above U+10FFFF
        {"\xC3\x41", "?"},          // a bad continuation takes the byte with it
        {"\xC2\xA6", "?"},          // a character CP932 lacks
        {"\xF0\x9F\x98\x80", "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToCp932(c.text), c.bytes) << c.text;
    EXPECT_EQ(utf8ToCp932("\xC2\xA6", '_'), "_");
}

TEST(Cp932, AppendUtf8WritesEachLength) {
    struct Case {
        char32_t scalar;
        std::string_view utf8;
    } cases[] = {
        {0x00, std::string_view("\0", 1)},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        appendUtf8(out, c.scalar);
        EXPECT_EQ(out, "x" + std::string(c.utf8)) << static_cast<uint32_t>(c.scalar);
    }
}

// FNV-1a over each result and a separator.
class Digest {
  public:
    void add(std::string_view text) {
        for (unsigned char c : text) mix(c);
        mix(0x100);
    }
    uint64_t value() const { return hash_; }

  private:
    void mix(unsigned v) { hash_ = (hash_ ^ v) * 0x100000001B3u; }
    uint64_t hash_ = 0xCBF29CE484222325u;
};

TEST(Cp932, EveryShortStringAndScalarGivesTheLinuxBuildsText) {
    Digest decoded;
    for (unsigned a = 0; a < 256; ++a) {
        const char one[1] = {static_cast<char>(a)};
        decoded.add(cp932CharToUtf8(std::string_view(one, 1)));
        for (unsigned b = 0; b < 256; ++b) {
            const char two[2] = {static_cast<char>(a), static_cast<char>(b)};
            decoded.add(cp932ToUtf8(std::string_view(two, 2)));
            decoded.add(cp932CharToUtf8(std::string_view(two, 2)));
        }
    }
    Digest encoded;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        encoded.add(codePointToCp932(cp));
        std::string text;
        appendUtf8(text, cp);
        encoded.add(utf8ToCp932(text));
    }
    // From glibc 2.36's CP932 (Debian 12); a glibc that changes a character
    // changes these, and Cp932IconvTest shows which.
    EXPECT_EQ(decoded.value(), 0x3F154D321AA24925u);
    EXPECT_EQ(encoded.value(), 0xA6ACBEB37CDAA6EBu);
}

}  // namespace
}  // namespace keldran
