/*
 * Decodes terminal input one byte at a time and appends finished keys as strings. Each byte goes
 * to a pending escape sequence first, else to a pending UTF-8 character, else it starts afresh;
 * takeFresh alone begins either, so the two are never pending together. This state outlives a call
 * of feed, so a sequence split between two reads is still joined. Finished sequences are looked up
 * by keyOfSequence and finished characters by keyOfCodePoint, and an empty answer from either
 * means no key.
 */
#include "terminal/KeyDecoder.h"

#include "codepage/Cp932.h"
#include "console/KeyCodes.h"
#include "console/ScreenModel.h"

namespace keldran {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kLongestSequence = 32;  // anything longer is noise, not a key

std::string functionKey(int n) {
    if (n == 1) return std::string(keys::kHelp);
    // The braces build a two-byte string that keeps its leading NUL; F1 alone has a string of its
    // own.
    return std::string{'\0', static_cast<char>(keys::kFunctionBase + n)};
}

// The first parameter of a CSI sequence, or -1 when it has none.
int firstParameter(std::string_view params) {
    if (params.empty() || params[0] < '0' || params[0] > '9') return -1;
    int n = 0;
    for (char c : params) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        // Stopping above 9999 keeps a long run of digits from overflowing n.
        if (n > 9999) return -1;
    }
    return n;
}

// Serves both ESC O x and ESC [ x, so P to S give F1 to F4 in either form.
std::string keyOfLetter(char final) {
    switch (final) {
        case 'A':
            return std::string(keys::kUp);
        case 'B':
            return std::string(keys::kDown);
        case 'C':
            return std::string(keys::kRight);
        case 'D':
            return std::string(keys::kLeft);
        case 'H':
            return std::string(keys::kHome);
        case 'F':
            return std::string(keys::kEndOfText);
        case 'P':
            return functionKey(1);
        case 'Q':
            return functionKey(2);
        case 'R':
            return functionKey(3);
        case 'S':
            return functionKey(4);
        default:
            return {};
    }
}

std::string keyOfTilde(int n) {
    switch (n) {
        case 1:
        case 7:
            return std::string(keys::kHome);
        case 2:
            return std::string(keys::kInsert);
        case 3:
            return std::string(keys::kDelete);
        case 4:
        case 8:
            return std::string(keys::kEndOfText);
        case 5:
            return std::string(keys::kRollDown);  // Page Up
        case 6:
            return std::string(keys::kRollUp);  // Page Down
        default:
            break;
    }
    // The numbers skip 16 and 22, hence three offsets: 15 is F5, 17 is F6, 21 is F10, 23 is F11. A
    // missing parameter arrives as -1 and ends as no key.
    if (n >= 11 && n <= 15) return functionKey(n - 10);
    if (n >= 17 && n <= 21) return functionKey(n - 11);
    if (n == 23 || n == 24) return functionKey(n - 12);
    return {};
}

}  // namespace

std::string keyOfSequence(std::string_view s) {
    // With at least three bytes, the size() - 3 below cannot wrap; at exactly three the parameters
    // are empty.
    if (s.size() < 3 || static_cast<uint8_t>(s[0]) != kEsc) return {};
    char final = s.back();
    if (s[1] == 'O') return s.size() == 3 ? keyOfLetter(final) : std::string{};
    if (s[1] != '[') return {};
    std::string_view params = s.substr(2, s.size() - 3);
    if (params == "[") {  // the Linux console's F1..F5: ESC [ [ A..E
        if (final >= 'A' && final <= 'E') return functionKey(final - 'A' + 1);
        return {};
    }
    // Private or intermediate bytes (mouse reports, answers, paste marks) are no key.
    for (char c : params)
        if ((c < '0' || c > '9') && c != ';') return {};
    // Only the first parameter counts: "3;5" before the tilde is still Delete.
    if (final == '~') return keyOfTilde(firstParameter(params));
    return keyOfLetter(final);  // a modifier such as "1;5" leaves the key itself
}

std::string keyOfCodePoint(char32_t cp) {
    // Half-width katakana map by offset alone: U+FF61 gives 0xA1 and U+FF9F gives 0xDF.
    if (cp >= 0xFF61 && cp <= 0xFF9F)
        return std::string(1, static_cast<char>(0xA1 + (cp - 0xFF61)));
    if (cp == 0xA5) return "\\";  // the yen key is the path separator
    // ASCII never needs to come through here, as takeFresh makes those keys itself. The upper
    // bound also catches four-byte forms from F4 that decode past U+10FFFF.
    if (cp < 0xA0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {};
    std::string bytes = codePointToCp932(cp);
    if (bytes.size() == 1) {
        auto b = static_cast<uint8_t>(bytes[0]);
        if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) return bytes;
        return {};
    }
    // Two bytes pass only as a valid lead and trail, so line entry never gets half a pair from
    // here.
    if (bytes.size() == 2 && isLeadByte(static_cast<uint8_t>(bytes[0])) &&
        isTrailByte(static_cast<uint8_t>(bytes[1])))
        return bytes;
    return {};
}

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now,
                      std::vector<std::string>& keys) {
    // Must run before the new bytes are taken: a '[' arriving after the deadline is then a typed
    // key, not a continuation of the old ESC.
    expire(now, keys);
    for (char c : bytes) take(static_cast<uint8_t>(c), now, keys);
}

void KeyDecoder::expire(Clock::time_point now, std::vector<std::string>& keys) {
    if (!sequence_.empty() && now >= deadline_) giveUpSequence(now, keys);
}

void KeyDecoder::finish(std::vector<std::string>& keys) {
    // The time passed on has no effect: takeFresh uses it only for an ESC, and none can follow the
    // first byte of a pending sequence.
    if (!sequence_.empty()) giveUpSequence(deadline_, keys);
    utf8_.clear();
    utf8Length_ = 0;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
    // An unfinished UTF-8 character has no deadline; it waits for its next byte or for finish,
    // which drops it.
    if (sequence_.empty()) return std::nullopt;
    return deadline_;
}

// ESC and what followed it were typed, not sent as one sequence: ESC is a
// key of its own and the bytes after it are keys again.
void KeyDecoder::giveUpSequence(Clock::time_point now, std::vector<std::string>& keys) {
    // Copied before the clear, which would lose it. A pending ESC [ 1 becomes three keys: Escape,
    // "[" and "1".
    std::string rest = sequence_.substr(1);
    sequence_.clear();
    keys.emplace_back(keys::kEscape);
    for (char c : rest) takeFresh(static_cast<uint8_t>(c), now, keys);
}

void KeyDecoder::take(uint8_t b, Clock::time_point now, std::vector<std::string>& keys) {
    if (!sequence_.empty())
        takeInSequence(b, now, keys);
    else if (utf8Length_ > 0)
        takeUtf8(b, now, keys);
    else
        takeFresh(b, now, keys);
}

void KeyDecoder::takeFresh(uint8_t b, Clock::time_point now, std::vector<std::string>& keys) {
    // Read before it is overwritten, so an LF is swallowed only directly after a CR: CR LF gives
    // one Return, LF LF gives two.
    bool wasAfterCr = afterCr_;
    afterCr_ = b == 0x0D;
    if (b == kEsc) {
        sequence_.assign(1, static_cast<char>(b));
        deadline_ = now + kEscapeTimeout;
    } else if (b == 0x0D) {
        keys.emplace_back(keys::kReturn);
    } else if (b == 0x0A) {
        if (!wasAfterCr) keys.emplace_back(keys::kReturn);
    } else if (b == 0x7F || b == 0x08) {
        keys.emplace_back(keys::kBackspace);  // terminals send 0x7F for Backspace
    } else if (b < 0x80) {
        // Control bytes not handled above, such as Tab, pass through as one-byte keys.
        keys.emplace_back(1, static_cast<char>(b));
    } else if (b >= 0xC2 && b <= 0xF4) {
        // C0 and C1 could only start overlong forms, and bytes above F4 only code points past
        // U+10FFFF.
        utf8_.assign(1, static_cast<char>(b));
        utf8Length_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    }
    // Any other byte is no UTF-8 start: dropped.
}

void KeyDecoder::takeInSequence(uint8_t b, Clock::time_point now, std::vector<std::string>& keys) {
    afterCr_ = false;
    if (sequence_.size() == 1) {  // ESC alone so far
        if (b == '[' || b == 'O') {
            sequence_ += static_cast<char>(b);
            deadline_ = now + kEscapeTimeout;
            return;
        }
        sequence_.clear();
        keys.emplace_back(keys::kEscape);  // ESC then a key: Alt+key on most terminals
        // The byte is taken afresh, so after ESC ESC the second one opens a new sequence with its
        // own deadline.
        takeFresh(b, now, keys);
        return;
    }
    bool csi = sequence_[1] == '[';
    bool linuxF = sequence_ == "\x1b[[";
    // 0x40 to 0x7E ends a sequence, except for a '[' right after ESC [, which is the Linux
    // console's prefix and needs one more letter.
    if (b >= 0x40 && b <= 0x7E && !(csi && b == '[' && sequence_.size() == 2)) {
        sequence_ += static_cast<char>(b);
        std::string key = keyOfSequence(sequence_);
        sequence_.clear();
        if (!key.empty()) keys.push_back(std::move(key));
        return;  // unknown sequences are swallowed whole
    }
    if (csi && !linuxF && b >= 0x20 && b <= 0x3F) {
        sequence_ += static_cast<char>(b);
        // Each byte renews the deadline, so the timeout measures the gap between bytes, not the
        // length of the whole sequence.
        deadline_ = now + kEscapeTimeout;
        if (sequence_.size() > kLongestSequence) sequence_.clear();
        return;
    }
    if (csi && b == '[' && sequence_.size() == 2) {
        sequence_ += '[';
        deadline_ = now + kEscapeTimeout;
        return;
    }
    // A control byte cuts the sequence off: drop it, and the byte counts anew.
    sequence_.clear();
    takeFresh(b, now, keys);
}

void KeyDecoder::takeUtf8(uint8_t b, Clock::time_point now, std::vector<std::string>& keys) {
    // Only the unfinished character is lost; the byte that broke it still counts, be it a letter
    // or an ESC.
    if ((b & 0xC0) != 0x80) {  // broken character: dropped
        utf8_.clear();
        utf8Length_ = 0;
        takeFresh(b, now, keys);
        return;
    }
    utf8_ += static_cast<char>(b);
    if (utf8_.size() < utf8Length_) return;
    auto u = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(utf8_[i])); };
    // The start byte's length bits are masked off and each later byte adds six bits: E3 81 82
    // gives 0x3000 + 0x40 + 0x02 = U+3042.
    char32_t cp = utf8Length_ == 2   ? ((u(0) & 0x1F) << 6) | (u(1) & 0x3F)
                  : utf8Length_ == 3 ? ((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F)
                                     : ((u(0) & 0x07) << 18) | ((u(1) & 0x3F) << 12) |
                                           ((u(2) & 0x3F) << 6) | (u(3) & 0x3F);
    // E0 80 AF would otherwise decode to 0x2F. Two-byte forms need no test, since takeFresh
    // refuses C0 and C1.
    bool overlong = (utf8Length_ == 3 && cp < 0x800) || (utf8Length_ == 4 && cp < 0x10000);
    utf8_.clear();
    utf8Length_ = 0;
    afterCr_ = false;
    if (overlong) return;
    std::string key = keyOfCodePoint(cp);
    if (!key.empty()) keys.push_back(std::move(key));  // no code-page form: dropped
}

}  // namespace keldran
