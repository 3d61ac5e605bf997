/*
 * Converts between CP932 and UTF-8 through iconv. Two shared converters, one for each direction,
 * are opened on first use and locked during a conversion. The string functions split their input
 * into characters and convert these one by one, so a character that iconv refuses costs one
 * replacement and not the rest of the text. An empty result is the sign for a refused character
 * throughout.
 */
#include "codepage/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace keldran {

namespace {

// iconv descriptors are not thread-safe; each direction has one, guarded.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    // Converts all of `in`; false when iconv refuses any of it.
    bool convert(std::string_view in, std::string& out) {
        // iconv_open reports failure with -1. Every conversion is then refused, and only ASCII,
        // which the callers pass through themselves, still works.
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        std::lock_guard<std::mutex> guard(lock);
        // Puts the descriptor back in its initial state, as an earlier call may have stopped
        // halfway.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            // E2BIG only means that the 64-byte buffer is full, so the loop goes on with what is
            // left. Other errors end it with the output so far already in `out`, which is why
            // callers clear it on false.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return true;
    }
};

Converter& toUtf8() {
    static Converter c("UTF-8", "CP932");
    return c;
}

Converter& fromUtf8() {
    static Converter c("CP932", "UTF-8");
    return c;
}

}  // namespace

std::string cp932CharToUtf8(std::string_view bytes) {
    std::string out;
    if (bytes.empty()) return out;
    if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) < 0x80) return std::string(bytes);
    if (!toUtf8().convert(bytes, out)) out.clear();
    return out;
}

std::string cp932ToUtf8(std::string_view bytes, std::string_view replacement) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<uint8_t>(bytes[i]);
        // A lead byte without a fitting trail byte is taken alone: 0x82 0x20 gives the replacement
        // and then a space, so the space is not swallowed.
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

std::string codePointToCp932(char32_t cp) {
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));
    char utf8[4];
    size_t n;
    if (cp < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (cp >> 6));
        utf8[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        // U+3042 becomes E3 81 82: the top four bits 3, then 1 and 2 as six-bit groups.
        utf8[0] = static_cast<char>(0xE0 | (cp >> 12));
        utf8[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        utf8[0] = static_cast<char>(0xF0 | (cp >> 18));
        utf8[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    std::string out;
    if (!fromUtf8().convert(std::string_view(utf8, n), out)) out.clear();
    return out;
}

std::string utf8ToCp932(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<uint8_t>(text[i]);
        size_t len = b < 0x80           ? 1
                     : (b >> 5) == 0x6  ? 2
                     : (b >> 4) == 0xE  ? 3
                     : (b >> 3) == 0x1E ? 4
                                        : 0;
        // A stray continuation byte or a sequence cut off by the end of the text moves on by one
        // byte, so a final E3 81 gives two replacements.
        if (len == 0 || i + len > text.size()) {
            out += replacement;
            ++i;
            continue;
        }
        std::string one;
        if (len == 1)
            one = std::string(1, text[i]);
        else if (!fromUtf8().convert(text.substr(i, len), one))
            one.clear();
        if (one.empty())
            out += replacement;
        else
            out += one;
        i += len;
    }
    return out;
}

}  // namespace keldran
