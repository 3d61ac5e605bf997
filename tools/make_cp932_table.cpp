// Writes the code page tables that src/codepage/Cp932Tables.h declares from the build
// host's glibc iconv "CP932", so the program needs no iconv at run time and
// every build converts exactly as glibc does. The tables record what iconv
// gives and what it refuses; before writing, every two-byte string is checked
// against the model the tables stand for, so a glibc that parses differently
// stops the build instead of producing a wrong table.
//
// Usage: make_cp932_table OUTPUT.cpp
#include <iconv.h>
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string tableSource() {
#if defined(__GLIBC__)
    return std::string("glibc ") + gnu_get_libc_version() + " iconv CP932";
#else
    return "iconv CP932";
#endif
}

constexpr char32_t kNone = 0xFFFFFFFF;

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The whole of `in` converted; nothing when iconv refuses any of it.
    // `incomplete` tells whether the refusal was an unfinished character.
    std::optional<std::string> convert(std::string_view in, bool* incomplete = nullptr) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        if (incomplete) *incomplete = r == static_cast<size_t>(-1) && errno == EINVAL;
        if (r == static_cast<size_t>(-1)) return std::nullopt;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        return std::string(buffer, static_cast<size_t>(dst - buffer));
    }

  private:
    iconv_t cd_;
};

// The only scalar of a UTF-8 text iconv wrote; kNone for none or several.
char32_t soleScalar(const std::string& utf8) {
    if (utf8.empty()) return kNone;
    auto b = static_cast<uint8_t>(utf8[0]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
    if (utf8.size() != len) return kNone;
    char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<uint8_t>(utf8[i]) & 0x3F);
    return cp;
}

std::string utf8Of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

enum ByteKind : uint8_t { kRefused = 0, kSingle = 1, kLead = 2 };

struct Tables {
    ByteKind kind[256] = {};
    char32_t single[256] = {};
    std::vector<std::pair<uint16_t, char32_t>> pairs;    // sorted by code
    std::vector<std::pair<char32_t, uint16_t>> reverse;  // sorted by scalar
};

[[noreturn]] void refuse(const std::string& what) {
    throw std::runtime_error("iconv CP932 does not fit the table model: " + what);
}

void readSingleBytes(Iconv& decode, Tables& t) {
    for (unsigned b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        bool incomplete = false;
        auto out = decode.convert(std::string_view(&byte, 1), &incomplete);
        t.single[b] = kNone;
        if (out) {
            t.single[b] = soleScalar(*out);
            if (t.single[b] == kNone) refuse("byte " + std::to_string(b) + " is not one scalar");
            t.kind[b] = kSingle;
        } else {
            t.kind[b] = incomplete ? kLead : kRefused;
        }
    }
}

// What the tables say iconv gives for one pair of bytes: nothing, or one or two scalars.
std::vector<char32_t> modelOfPair(const Tables& t, uint8_t a, uint8_t b, char32_t pairScalar) {
    if (t.kind[a] == kLead)
        return pairScalar == kNone ? std::vector<char32_t>{} : std::vector<char32_t>{pairScalar};
    if (t.kind[a] == kRefused || t.kind[b] != kSingle) return {};
    return {t.single[a], t.single[b]};
}

void readPairs(Iconv& decode, Tables& t) {
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 256; ++b) {
            const char bytes[2] = {static_cast<char>(a), static_cast<char>(b)};
            auto out = decode.convert(std::string_view(bytes, 2));
            char32_t scalar = kNone;
            if (out && t.kind[a] == kLead) {
                scalar = soleScalar(*out);
                if (scalar == kNone) refuse("pair " + std::to_string(a) + "," + std::to_string(b));
                t.pairs.emplace_back(static_cast<uint16_t>(a << 8 | b), scalar);
            }
            std::string seen;
            for (char32_t cp :
                 modelOfPair(t, static_cast<uint8_t>(a), static_cast<uint8_t>(b), scalar))
                seen += utf8Of(cp);
            if ((out.has_value() != !seen.empty()) || (out && *out != seen))
                refuse("pair " + std::to_string(a) + "," + std::to_string(b));
        }
    }
}

void readScalars(Iconv& encode, Tables& t) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        auto out = encode.convert(utf8Of(cp));
        // glibc drops the tag characters (U+E0000..U+E007F) without a word;
        // the program treats an empty result as no character, as a refusal.
        if (!out || out->empty()) continue;
        if (out->size() > 2) refuse("scalar " + std::to_string(cp));
        uint16_t code = static_cast<uint8_t>((*out)[0]);
        if (out->size() == 2)
            code = static_cast<uint16_t>(code << 8 | static_cast<uint8_t>((*out)[1]));
        t.reverse.emplace_back(cp, code);
    }
}

void writeTables(std::ostream& out, const Tables& t) {
    char hex[32];
    out << "// Generated by tools/make_cp932_table.cpp from glibc iconv \"CP932\". Do not edit.\n"
        << "#include \"codepage/Cp932Tables.h\"\n\nnamespace keldran::cp932 {\n\n"
        << "const ByteEntry kByteTable[256] = {\n";
    for (unsigned b = 0; b < 256; ++b) {
        std::snprintf(hex, sizeof hex, "{%u, 0x%X},", static_cast<unsigned>(t.kind[b]),
                      static_cast<unsigned>(t.single[b]));
        out << hex << (b % 8 == 7 ? "\n" : " ");
    }
    out << "};\n\nconst PairEntry kPairTable[] = {\n";
    for (size_t i = 0; i < t.pairs.size(); ++i) {
        std::snprintf(hex, sizeof hex, "{0x%04X, 0x%X},", t.pairs[i].first,
                      static_cast<unsigned>(t.pairs[i].second));
        out << hex << (i % 6 == 5 ? "\n" : " ");
    }
    out << "};\nconst std::size_t kPairCount = " << t.pairs.size() << ";\n\n"
        << "const ScalarEntry kScalarTable[] = {\n";
    for (size_t i = 0; i < t.reverse.size(); ++i) {
        std::snprintf(hex, sizeof hex, "{0x%X, 0x%04X},", static_cast<unsigned>(t.reverse[i].first),
                      t.reverse[i].second);
        out << hex << (i % 6 == 5 ? "\n" : " ");
    }
    out << "};\nconst std::size_t kScalarCount = " << t.reverse.size() << ";\n\n"
        << "const char kTableSource[] = \"" << tableSource() << "\";\n\n"
        << "}  // namespace keldran::cp932\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_cp932_table OUTPUT.cpp\n";
        return 2;
    }
    try {
        Tables t;
        Iconv decode("UTF-8", "CP932");
        Iconv encode("CP932", "UTF-8");
        readSingleBytes(decode, t);
        readPairs(decode, t);
        readScalars(encode, t);
        const std::string temporary = std::string(argv[1]) + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            writeTables(out, t);
            if (!out.flush()) throw std::runtime_error("cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), argv[1]) != 0)
            throw std::runtime_error(std::string("cannot rename to ") + argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "make_cp932_table: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
