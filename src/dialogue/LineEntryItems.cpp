// The two item grammars of line entry.
#include <algorithm>
#include <cstdint>

#include "dialogue/LineEntry.h"

namespace keldran {

namespace {

// A carriage return is not a blank for text items, though withoutNumberBlanks drops it from
// numbers.
bool isItemBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && isItemBlank(line[at])) ++at;
    return at;
}

// Blanks go even from between digits, so "1 2" reads as 12 and "- 5" as -5.
std::string withoutNumberBlanks(std::string_view line) {
    std::string s;
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    return s;
}

// Moves `at` past the digits it returns. An empty result leaves `at` alone and tells readDecimal
// that no digit stood there.
std::string takeDigits(const std::string& s, std::size_t& at) {
    std::size_t from = at;
    while (at < s.size() && isDigit(s[at])) ++at;
    return s.substr(from, at - from);
}

// A decimal number split into its significant digits and the position of
// the decimal point among them, so that rounding sees the exact value.
struct DecimalNumber {
    bool negative = false;
    std::string digits;   // no leading zeros; empty for zero
    long long point = 0;  // digits[0..point) are the integer part
};

constexpr long long kExponentCap = 1000000;  // far past any 16-bit value, far from overflow

std::optional<DecimalNumber> readDecimal(const std::string& s) {
    DecimalNumber n;
    std::size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) n.negative = s[at++] == '-';
    std::string whole = takeDigits(s, at);
    std::string fraction;
    // The increment steps over the point first, so "5." and ".5" both pass and "." alone fails the
    // next test.
    if (at < s.size() && s[at] == '.') fraction = takeDigits(s, ++at);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    long long exponent = 0;
    if (at < s.size() && std::string_view("EeDd").find(s[at]) != std::string_view::npos) {
        bool negativeExponent = false;
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-')) negativeExponent = s[at++] == '-';
        std::string e = takeDigits(s, at);
        if (e.empty()) return std::nullopt;
        // Capping at each digit keeps the product small, so an exponent of any length cannot
        // overflow.
        for (char c : e) exponent = std::min(exponent * 10 + (c - '0'), kExponentCap);
        if (negativeExponent) exponent = -exponent;
    }
    // Whatever the grammar left unread makes the whole number bad, as in "12A" or "1.2.3".
    if (at != s.size()) return std::nullopt;
    n.digits = whole + fraction;
    // For "0.00123E2" the digits are "000123" and the point is 1 + 2 = 3; dropping three zeros
    // leaves "123" with point 0, which is 0.123.
    n.point = static_cast<long long>(whole.size()) + exponent;
    std::size_t zeros = n.digits.find_first_not_of('0');
    if (zeros == std::string::npos) zeros = n.digits.size();
    n.digits.erase(0, zeros);
    n.point -= static_cast<long long>(zeros);
    return n;
}

// Whether the digits after the point round the integer part up: above one
// half always, exactly one half only to reach an even value.
bool roundsUp(const DecimalNumber& n, long magnitude) {
    if (n.point < 0) return false;  // below 0.1
    const std::size_t p = static_cast<std::size_t>(n.point);
    // No digit stands after the point, as in "12" or "12E2", so the value is already whole.
    if (p >= n.digits.size()) return false;
    const char first = n.digits[p];
    if (first != '5') return first > '5';
    // A nonzero digit behind the 5 puts the value above one half, so 2.5001 becomes 3; an exact
    // tie takes 2.5 to 2 and 3.5 to 4.
    if (n.digits.find_first_not_of('0', p + 1) != std::string::npos) return true;
    return magnitude % 2 != 0;
}

}  // namespace

std::optional<std::string> parseTextItem(std::string_view line) {
    std::size_t at = skipBlanks(line, 0);
    if (at < line.size() && line[at] == '"') {
        const std::size_t close = line.find('"', at + 1);
        // A missing closing quote is accepted: the item runs to the end of the line, trailing
        // blanks included.
        if (close == std::string_view::npos) return std::string(line.substr(at + 1));
        if (skipBlanks(line, close + 1) != line.size()) return std::nullopt;
        return std::string(line.substr(at + 1, close - at - 1));
    }
    std::string_view item = line.substr(at);
    // Only unquoted items get here, so a comma inside quotes is kept as text. The byte is below
    // every CP932 trail byte and cannot be half of a character.
    if (item.find(',') != std::string_view::npos) return std::nullopt;
    const std::size_t last = item.find_last_not_of(' ');
    return std::string(item.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

// Rounding comes before the range check: 32767.5 ties up to the even 32768 and overflows, while
// -32768.5 stays at the even 32768 and fits.
IntegerItem parseIntegerItem(std::string_view line) {
    const std::string s = withoutNumberBlanks(line);
    if (s.empty()) return {IntegerStatus::ok, 0};
    std::optional<DecimalNumber> n = readDecimal(s);
    if (!n) return {IntegerStatus::bad, 0};
    if (n->digits.empty()) return {IntegerStatus::ok, 0};
    // This also bounds the loop below to five digits, so `magnitude` stays small.
    if (n->point > 5) return {IntegerStatus::overflow, 0};  // 100000 or more
    long magnitude = 0;
    for (long long i = 0; i < n->point; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // Places past the last digit are zeros owed to the exponent: "12E2" has digits "12" and
        // point 4, giving 1200.
        magnitude = magnitude * 10 + (k < n->digits.size() ? n->digits[k] - '0' : 0);
    }
    if (roundsUp(*n, magnitude)) ++magnitude;
    const long value = n->negative ? -magnitude : magnitude;
    if (value < INT16_MIN || value > INT16_MAX) return {IntegerStatus::overflow, 0};
    return {IntegerStatus::ok, static_cast<int16_t>(value)};
}

}  // namespace keldran
