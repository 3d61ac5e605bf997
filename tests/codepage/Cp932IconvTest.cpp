// The table conversions against glibc's iconv "CP932" itself: every one- and
// two-byte string, every scalar, and a few hundred thousand longer strings
// give the same text. The reference is the conversion as it was done with
// iconv at run time, call for call.
#ifdef __linux__

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "codepage/Cp932.h"
#include "codepage/Utf8.h"

namespace keldran {
namespace {

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // All of `in` converted into `out`; false when iconv refuses any of it.
    bool convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        return true;
    }

  private:
    iconv_t cd_;
};

// The four conversions done with iconv at run time, as the program did them.
class Reference {
  public:
    std::string charToUtf8(std::string_view bytes) {
        std::string out;
        if (bytes.empty()) return out;
        if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) < 0x80) return std::string(bytes);
        if (!toUtf8_.convert(bytes, out)) out.clear();
        return out;
    }

    std::string toUtf8(std::string_view bytes, std::string_view replacement) {
        std::string out;
        for (size_t i = 0; i < bytes.size();) {
            auto b = static_cast<uint8_t>(bytes[i]);
            size_t width = (isLeadByte(b) && i + 1 < bytes.size() &&
                            isTrailByte(static_cast<uint8_t>(bytes[i + 1])))
                               ? 2
                               : 1;
            std::string one = charToUtf8(bytes.substr(i, width));
            out += one.empty() ? std::string(replacement) : one;
            i += width;
        }
        return out;
    }

    // The generic encoding the program fed iconv, for any 32-bit value.
    std::string codePointToCp932(char32_t cp) {
        if (cp < 0x80) return std::string(1, static_cast<char>(cp));
        std::string utf8;
        if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (cp >> 12));
        } else {
            utf8 += static_cast<char>(0xF0 | (cp >> 18));
            utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        }
        if (cp >= 0x800) utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        std::string out;
        if (!fromUtf8_.convert(utf8, out)) out.clear();
        return out;
    }

    std::string fromUtf8(std::string_view text, char replacement) {
        std::string out;
        for (size_t i = 0; i < text.size();) {
            auto b = static_cast<uint8_t>(text[i]);
            size_t len = b < 0x80           ? 1
                         : (b >> 5) == 0x6  ? 2
                         : (b >> 4) == 0xE  ? 3
                         : (b >> 3) == 0x1E ? 4
                                            : 0;
            if (len == 0 || i + len > text.size()) {
                out += replacement;
                ++i;
                continue;
            }
            std::string one;
            if (len == 1)
                one = std::string(1, text[i]);
            else if (!fromUtf8_.convert(text.substr(i, len), one))
                one.clear();
            out += one.empty() ? std::string(1, replacement) : one;
            i += len;
        }
        return out;
    }

    bool open() const { return toUtf8_.open() && fromUtf8_.open(); }

  private:
    Iconv toUtf8_{"UTF-8", "CP932"};
    Iconv fromUtf8_{"CP932", "UTF-8"};
};

std::string hexOf(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
        s += ' ';
    }
    return s;
}

class Cp932AgainstIconv : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(reference.open()) << "glibc iconv has no CP932"; }

    // Both CP932 -> UTF-8 functions on one byte string; false after a mismatch.
    bool decodesAlike(std::string_view bytes) {
        const bool same = cp932CharToUtf8(bytes) == reference.charToUtf8(bytes) &&
                          cp932ToUtf8(bytes) == reference.toUtf8(bytes, "\xEF\xBF\xBD") &&
                          cp932ToUtf8(bytes, "<>") == reference.toUtf8(bytes, "<>");
        EXPECT_TRUE(same) << "CP932 bytes " << hexOf(bytes);
        return same;
    }

    bool encodesAlike(std::string_view text) {
        const bool same = utf8ToCp932(text) == reference.fromUtf8(text, '?') &&
                          utf8ToCp932(text, '\x81') == reference.fromUtf8(text, '\x81');
        EXPECT_TRUE(same) << "UTF-8 bytes " << hexOf(text);
        return same;
    }

    Reference reference;
};

std::string bytesOf(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) s += static_cast<char>(v);
    return s;
}

TEST_F(Cp932AgainstIconv, EveryOneAndTwoByteStringDecodesAlike) {
    ASSERT_TRUE(decodesAlike(""));
    for (unsigned a = 0; a < 256; ++a) {
        ASSERT_TRUE(decodesAlike(bytesOf({a})));
        for (unsigned b = 0; b < 256; ++b) ASSERT_TRUE(decodesAlike(bytesOf({a, b})));
    }
}

TEST_F(Cp932AgainstIconv, EveryOneTwoAndThreeByteStringEncodesAlike) {
    for (unsigned a = 0; a < 256; ++a) {
        ASSERT_TRUE(encodesAlike(bytesOf({a})));
        for (unsigned b = 0; b < 256; ++b) ASSERT_TRUE(encodesAlike(bytesOf({a, b})));
    }
    // Three bytes after each three-byte lead: overlong forms, surrogates, bad continuations.
    for (unsigned a = 0xE0; a <= 0xEF; ++a)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned c = 0; c < 256; ++c) ASSERT_TRUE(encodesAlike(bytesOf({a, b, c})));
}

TEST_F(Cp932AgainstIconv, FourByteSequencesEncodeAlike) {
    // Every second byte after each four-byte lead, with continuations at both
    // ends of their range and a byte that is none: overlong, too large, cut.
    for (unsigned a = 0xF0; a <= 0xF7; ++a)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned c : {0x80u, 0x9Fu, 0xBFu, 0x41u})
                for (unsigned d : {0x80u, 0xA5u, 0xBFu, 0xC0u})
                    ASSERT_TRUE(encodesAlike(bytesOf({a, b, c, d})));
}

TEST_F(Cp932AgainstIconv, EveryScalarEncodesAlike) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        ASSERT_EQ(codePointToCp932(cp), reference.codePointToCp932(cp))
            << "U+" << std::hex << static_cast<uint32_t>(cp);
        std::string text;
        appendUtf8(text, cp);
        if (cp < 0xD800 || cp > 0xDFFF) {
            ASSERT_TRUE(encodesAlike(text));
        }
    }
}

TEST_F(Cp932AgainstIconv, ValuesBeyondUnicodeHaveNoCode) {
    // Above U+10FFFF the old encoding made overlong or too-large forms of any
    // scalar, which iconv refused; mapped BMP scalars in the low bits show it.
    std::mt19937 random(20);
    for (char32_t high : {0x110000u, 0x1FFFFFu, 0x400000u, 0x4000000u, 0x80000000u, 0xFFFFFFFFu})
        for (char32_t low : {0x0u, 0xA5u, 0x3042u, 0xFF61u, 0x2460u})
            ASSERT_EQ(codePointToCp932(high | low), reference.codePointToCp932(high | low));
    for (int n = 0; n < 100000; ++n) {
        const char32_t cp = 0x110000u + random() % (0xFFFFFFFFu - 0x110000u);
        ASSERT_EQ(codePointToCp932(cp), reference.codePointToCp932(cp))
            << std::hex << static_cast<uint32_t>(cp);
    }
}

TEST_F(Cp932AgainstIconv, RandomStringsDecodeAlike) {
    std::mt19937 random(932);
    for (int n = 0; n < 300000; ++n) {
        std::string bytes(1 + random() % 8, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        ASSERT_TRUE(decodesAlike(bytes));
    }
}

TEST_F(Cp932AgainstIconv, RandomStringsEncodeAlike) {
    // Mostly scalars of the BMP (where CP932 has its characters), some of the
    // other planes, and stray bytes that break the sequences around them.
    std::mt19937 random(65001);
    for (int n = 0; n < 300000; ++n) {
        std::string text;
        const int pieces = 1 + static_cast<int>(random() % 8);
        for (int p = 0; p < pieces; ++p) {
            const unsigned pick = random() % 8;
            if (pick == 0)
                text += static_cast<char>(random());
            else if (pick == 1)
                appendUtf8(text, random() % 0x110000);
            else
                appendUtf8(text, random() % 0x10000);
        }
        ASSERT_TRUE(encodesAlike(text));
    }
}

}  // namespace
}  // namespace keldran

#endif  // __linux__
