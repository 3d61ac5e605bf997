// The two item grammars of line entry on any line, and line entry itself on
// any keys from any cursor position.
//
// The grammars are checked against readings made here from their rules: the
// text item directly, the integer item by its syntax and, where the number
// has at most 15 significant digits (so that a double decides the rounding
// exactly), by strtod and round-half-even. The console path types the same
// bytes as keys into editLine, readTextEntry or readIntegerEntry and checks
// the result against the pure line editor, and the echo against the screen.
//
// Input: a mode byte, the start row and column, then the line (or the keys).
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "dialogue/LineEditor.h"
#include "dialogue/LineEntry.h"
#include "ground/Failure.h"

using namespace keldran;

namespace {

[[noreturn]] void fail(const char* what, std::string_view line) {
    std::fprintf(stderr, "line entry: %s (line of %zu bytes)\n", what, line.size());
    std::abort();
}

void check(bool ok, const char* what, std::string_view line = {}) {
    if (!ok) fail(what, line);
}

// ---- The text item ----

bool isItemBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::optional<std::string> expectedTextItem(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && isItemBlank(line[at])) ++at;
    if (at < line.size() && line[at] == '"') {
        const std::size_t close = line.find('"', at + 1);
        if (close == std::string_view::npos) return std::string(line.substr(at + 1));
        for (std::size_t i = close + 1; i < line.size(); ++i)
            if (!isItemBlank(line[i])) return std::nullopt;
        return std::string(line.substr(at + 1, close - at - 1));
    }
    std::string item(line.substr(at));
    if (item.find(',') != std::string::npos) return std::nullopt;
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

// ---- The integer item ----

struct NumberSyntax {
    bool good = false;
    std::string forStrtod;  // the number with D as E
    int significantDigits = 0;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// sign? digits ("." digits)? with a digit somewhere, then (E|D sign? digits)?
NumberSyntax readSyntax(const std::string& s) {
    NumberSyntax n;
    std::size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    std::string mantissaDigits;
    while (at < s.size() && isDigit(s[at])) mantissaDigits += s[at++];
    if (at < s.size() && s[at] == '.') {
        ++at;
        while (at < s.size() && isDigit(s[at])) mantissaDigits += s[at++];
    }
    if (mantissaDigits.empty()) return n;
    std::size_t mantissaEnd = at;
    if (at < s.size() && std::string_view("EeDd").find(s[at]) != std::string_view::npos) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
        const std::size_t exponentStart = at;
        while (at < s.size() && isDigit(s[at])) ++at;
        if (at == exponentStart) return n;
    }
    if (at != s.size()) return n;
    n.good = true;
    n.forStrtod = s.substr(0, mantissaEnd);
    if (mantissaEnd < s.size()) n.forStrtod += "e" + s.substr(mantissaEnd + 1);
    const std::size_t first = mantissaDigits.find_first_not_of('0');
    const std::size_t last = mantissaDigits.find_last_not_of('0');
    n.significantDigits = first == std::string::npos ? 0 : static_cast<int>(last - first + 1);
    return n;
}

void checkIntegerItem(std::string_view line) {
    std::string cleaned;
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') cleaned += c;
    const IntegerItem got = parseIntegerItem(line);
    const IntegerItem again = parseIntegerItem(cleaned);
    check(got.status == again.status && got.value == again.value, "blanks changed the number",
          line);
    if (got.status != IntegerStatus::ok)
        check(got.value == 0, "a refused number has a value", line);

    if (cleaned.empty()) {
        check(got.status == IntegerStatus::ok && got.value == 0, "a blank line is not 0", line);
        return;
    }
    const NumberSyntax syntax = readSyntax(cleaned);
    if (!syntax.good) {
        check(got.status == IntegerStatus::bad, "a bad number was taken", line);
        return;
    }
    check(got.status != IntegerStatus::bad, "a good number was refused", line);
    const double value = std::strtod(syntax.forStrtod.c_str(), nullptr);
    if (syntax.significantDigits > 15) {
        // Too many digits for a double to decide a tie: only the range is sure.
        if (std::fabs(value) < 32767.0)
            check(got.status == IntegerStatus::ok && std::fabs(got.value - value) <= 0.5 + 1e-9,
                  "a long number rounded far off", line);
        if (std::fabs(value) > 32769.0)
            check(got.status == IntegerStatus::overflow, "no overflow", line);
        return;
    }
    const double rounded = std::nearbyint(value);  // ties to even in the default mode
    if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0) {
        check(got.status == IntegerStatus::overflow, "an out-of-range number was taken", line);
    } else {
        check(got.status == IntegerStatus::ok, "an in-range number was refused", line);
        check(got.value == static_cast<int>(rounded), "the number rounds wrong", line);
    }
}

// ---- Line entry on the console ----

// Keys the terminal's decoder can give: single bytes below 0x80 and half-width
// katakana, 0x00 with a code, and double-byte characters.
std::vector<std::string> keysOf(std::string_view bytes) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        const bool hasNext = i + 1 < bytes.size();
        if (b == 0x00 && hasNext) {
            keys.push_back(std::string(bytes.substr(i, 2)));
            ++i;
        } else if (isLeadByte(b) && hasNext &&
                   isTrailByte(static_cast<std::uint8_t>(bytes[i + 1]))) {
            keys.push_back(std::string(bytes.substr(i, 2)));
            ++i;
        } else if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
            keys.emplace_back(1, static_cast<char>(b));
        } else {
            keys.emplace_back(1, static_cast<char>(b & 0x7F));
        }
    }
    return keys;
}

// Keys one at a time as the program asks for them; the interrupt and pause
// keys act when their turn comes, as the key watch makes them act.
class FuzzPort : public TerminalPort {
  public:
    explicit FuzzPort(const std::vector<std::string>& keys) : queue_(keys.begin(), keys.end()) {}

    bool takeKey(std::string& key) override {
        while (!queue_.empty()) {
            std::string next = std::move(queue_.front());
            queue_.pop_front();
            if (next == "\x03") {
                events |= kInterruptPending;
                return false;
            }
            if (next == "\x13") {
                events ^= kPauseRequested;
                continue;
            }
            key = std::move(next);
            return true;
        }
        return false;
    }
    void discardKeys() override { queue_.clear(); }
    void waitForInput() override {
        check(queue_.empty() || events != 0, "waited with a key queued");
        if (events == 0) events |= kInterruptPending;  // the script has ended
    }
    void waitWhilePaused() override { events &= ~kPauseRequested; }
    void screenChanged(const ScreenModel& s) override {
        for (int c = 1; c <= kScreenColumns; ++c)
            check(s.cell(kScreenRows, c) == Cell{}, "row 25 written");
    }
    void present(const ScreenModel&) override {}
    bool interactive() const override { return false; }
    void pauseBriefly() override {}

  private:
    std::deque<std::string> queue_;
};

struct EditorRun {
    std::string text;
    bool interrupted = false;
};

// The pure editor on the keys from `next` on, up to RETURN; keys taken away.
EditorRun simulateLine(const std::vector<std::string>& keys, std::size_t& next) {
    EntryLine line;
    while (next < keys.size()) {
        const std::string& key = keys[next++];
        if (key == "\x03") return {line.text, true};
        if (key == "\x13") continue;
        const KeyEffect effect = applyEditKey(line, key);
        check(line.text.size() <= kMaxEntryBytes, "the text passed 255 bytes");
        check(line.cursor <= line.text.size(), "the cursor left the text");
        if (effect.accepted) return {line.text, false};
    }
    return {line.text, true};  // the script ended: the interrupt
}

// Where the echo of `text` stands, as the screen writes characters from a
// start cell: a pending cursor goes on at the next row, and a double-width
// character does not start in column 80.
void checkEcho(const ScreenModel& s, int row, int column, bool pending, std::uint64_t scrolls,
               const std::string& text) {
    const int shift = static_cast<int>(s.scrollCount() - scrolls);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = characterLength(text, i);
        if (pending || (n == 2 && column == kScreenColumns)) {
            ++row;
            column = 1;
            pending = false;
        }
        const int screenRow = row - shift;
        if (screenRow >= 1 && screenRow <= kTextRows) {
            for (std::size_t k = 0; k < n; ++k)
                check(s.cell(screenRow, column + static_cast<int>(k)).byte ==
                          static_cast<std::uint8_t>(text[i + k]),
                      "the echo differs from the text", text);
        }
        column += static_cast<int>(n);
        if (column > kScreenColumns) {
            column = kScreenColumns;
            pending = true;
        }
        i += n;
    }
}

void startConsole(Console& console, const std::uint8_t* head) {
    console.screen.moveTo(1 + head[1] % kTextRows, 1 + head[2] % kScreenColumns);
    if (head[0] & 0x04) console.screen.writeText("x");  // may leave the cursor pending
}

void checkEditLine(const std::uint8_t* head, const std::vector<std::string>& keys) {
    FuzzPort port(keys);
    Console console;
    console.port = &port;
    startConsole(console, head);
    const ScreenModel& s = console.screen;
    const int row = s.row(), column = s.column();
    const bool pending = s.pending();
    const std::uint64_t scrolls = s.scrollCount();

    std::size_t next = 0;
    const EditorRun want = simulateLine(keys, next);
    try {
        const std::string got = editLine(console);
        check(!want.interrupted, "the entry ended without RETURN");
        check(got == want.text, "editLine differs from the editor", got);
        checkEcho(s, row, column, pending, scrolls, got);
        check(s.column() == 1 && !s.pending(), "no line end after the entry");
    } catch (const Interrupted&) {
        check(want.interrupted, "interrupted without the interrupt key");
    }
}

void checkEntry(const std::uint8_t* head, std::vector<std::string> keys, bool integer) {
    keys.push_back("\r");  // ends a line left open; then an empty line, always good
    keys.push_back("\r");
    FuzzPort port(keys);
    Console console;
    console.port = &port;
    startConsole(console, head);

    std::size_t next = 0;
    std::optional<std::string> wantText;
    std::optional<std::int16_t> wantNumber;
    bool wantInterrupt = false;
    while (!wantInterrupt && !wantText && !wantNumber) {
        const EditorRun line = simulateLine(keys, next);
        if (line.interrupted) {
            wantInterrupt = true;
        } else if (integer) {
            const IntegerItem item = parseIntegerItem(line.text);
            if (item.status == IntegerStatus::ok) wantNumber = item.value;
        } else {
            wantText = parseTextItem(line.text);
        }
    }
    try {
        if (integer) {
            const std::int16_t got = readIntegerEntry(console, "    Which type ");
            check(wantNumber && got == *wantNumber, "readIntegerEntry differs from the editor");
        } else {
            const std::string got = readTextEntry(console, "");
            check(wantText && got == *wantText, "readTextEntry differs from the editor", got);
        }
    } catch (const Interrupted&) {
        check(wantInterrupt, "interrupted without the interrupt key");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 700) return -1;
    const std::string_view line(reinterpret_cast<const char*>(data + 3), size - 3);

    const std::optional<std::string> item = parseTextItem(line);
    const std::optional<std::string> want = expectedTextItem(line);
    check(item.has_value() == want.has_value() && (!item || *item == *want), "text item", line);
    checkIntegerItem(line);

    const std::vector<std::string> keys = keysOf(line);
    switch (data[0] & 0x03) {
        case 0:
            checkEditLine(data, keys);
            break;
        case 1:
            checkEntry(data, keys, false);
            break;
        case 2:
            checkEntry(data, keys, true);
            break;
        default:
            break;  // the grammars alone
    }
    return 0;
}
