/*
 * Turns the header's raw date and time bytes into one ISO 8601 text. Both fields are first
 * stripped of padding; the date is then tried as eight digits and next as separated runs, and must
 * be a real calendar day. The time is parsed apart and can only add to a valid date.
 */
#include "export/HeaderTexts.h"

#include <array>
#include <vector>

namespace keldran {

namespace {

std::string_view trimmedField(std::string_view bytes) {
    // The length 2 is needed: without it the set would end at the NUL and hold only the blank.
    const size_t end = bytes.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view() : bytes.substr(0, end + 1);
}

// The runs of digits of `text` split at `separators`; empty when anything
// else appears, a run is empty or longer than four digits.
std::vector<std::string_view> digitRuns(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> runs;
    size_t start = 0;
    // i runs one past the last character so that the final run is closed too; an empty text fails
    // there as an empty run.
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        if (!atEnd && text[i] >= '0' && text[i] <= '9') continue;
        if (!atEnd && separators.find(text[i]) == std::string_view::npos) return {};
        // Four digits at most also keep numberOf far from int overflow.
        if (i == start || i - start > 4) return {};
        runs.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return runs;
}

int numberOf(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// `value` (0 or more, below 10^width) with leading zeros to `width` digits.
void appendDigits(std::string& out, int value, int width) {
    std::string digits(static_cast<size_t>(width), '0');
    // Digits fill from the right over zeros: 7 at width 2 gives "07", and 0 stays "00".
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10)
        digits[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    out += digits;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool isCalendarDay(int year, int month, int day) {
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays, where February has 29 days; the next line
    // refuses the 29th outside leap years.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
    return month != 2 || day < 29 || isLeapYear(year);
}

struct Ymd {
    int year, month, day;
};

std::optional<Ymd> parseDate(std::string_view text) {
    std::vector<std::string_view> runs = digitRuns(text, "/-.");
    Ymd d{};
    if (runs.size() != 3 || (runs[0].size() != 2 && runs[0].size() != 4) || runs[1].size() > 2 ||
        runs[2].size() > 2)
        return std::nullopt;
    d.year = numberOf(runs[0]);
    // Only two-digit years are shifted: 69 becomes 1969, 68 becomes 2068, while "0068" stays 68.
    if (runs[0].size() == 2) d.year += d.year >= 69 ? 1900 : 2000;
    d.month = numberOf(runs[1]);
    d.day = numberOf(runs[2]);
    if (!isCalendarDay(d.year, d.month, d.day)) return std::nullopt;
    return d;
}

std::optional<Ymd> parseCompactDate(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    Ymd d{numberOf(text.substr(0, 4)), numberOf(text.substr(4, 2)), numberOf(text.substr(6, 2))};
    if (!isCalendarDay(d.year, d.month, d.day)) return std::nullopt;
    return d;
}

// "hh:mm" or "hh:mm:ss" (one or two digits each), or nullopt.
std::optional<std::string> parseTime(std::string_view text) {
    std::vector<std::string_view> runs = digitRuns(text, ":");
    if (runs.size() != 2 && runs.size() != 3) return std::nullopt;
    static constexpr std::array<int, 3> kLimits = {24, 60, 60};
    std::string iso;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int value = numberOf(runs[i]);
        // Limits are exclusive, so 24:00 and a second of 60 are refused.
        if (runs[i].size() > 2 || value >= kLimits[i]) return std::nullopt;
        if (i > 0) iso += ':';
        appendDigits(iso, value, 2);
    }
    return iso;
}

std::string_view blankTrimmed(std::string_view bytes) {
    bytes = trimmedField(bytes);
    const size_t start = bytes.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : bytes.substr(start);
}

}  // namespace

std::optional<std::string> measuredAtIso(std::string_view dateBytes, std::string_view timeBytes) {
    const std::string_view dateText = blankTrimmed(dateBytes);
    // Eight digits in a row are over digitRuns' limit, so parseDate could not read this form.
    std::optional<Ymd> date = parseCompactDate(dateText);
    if (!date) date = parseDate(dateText);
    if (!date) return std::nullopt;
    std::string iso;
    appendDigits(iso, date->year, 4);
    iso += '-';
    appendDigits(iso, date->month, 2);
    iso += '-';
    appendDigits(iso, date->day, 2);
    if (std::optional<std::string> time = parseTime(blankTrimmed(timeBytes))) iso += 'T' + *time;
    return iso;
}

}  // namespace keldran
