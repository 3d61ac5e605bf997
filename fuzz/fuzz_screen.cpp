// Any bytes written at any cursor state: the cursor never leaves the grid,
// row 25 never changes, double-byte halves always pair up. What the terminal
// renderer and the plain stream make of the screen carries no byte of the
// text raw: only the renderer's own escape sequences, CR, LF and the bell,
// and otherwise well-formed UTF-8 without C0 or C1 controls.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/ScreenModel.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/PlainStream.h"

using namespace keldran;

static void check(bool ok) {
    if (!ok) std::abort();
}

static void reject(const char* what, std::string_view text, size_t at) {
    std::fprintf(stderr, "%s at byte %zu of %zu\n", what, at, text.size());
    std::abort();
}

// Length of the well-formed UTF-8 character at `at` that is no control; 0 if none.
static size_t printableUtf8(std::string_view s, size_t at) {
    const auto b = static_cast<uint8_t>(s[at]);
    if (b >= 0x20 && b < 0x7F) return 1;
    size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    if (length == 0 || at + length > s.size()) return 0;
    char32_t cp = b & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto c = static_cast<uint8_t>(s[at + i]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp >= 0x80 && cp <= 0x9F) return 0;  // C1 controls
    return length;
}

// The renderer's output: its escape sequences (CSI, ESC 7, ESC 8, ESC D), CR,
// LF, the bell, and printable UTF-8.
static void checkTerminalBytes(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<uint8_t>(s[i]);
        if (b == 0x1B) {
            if (i + 1 >= s.size()) reject("cut escape", s, i);
            const char kind = s[i + 1];
            if (kind == '7' || kind == '8' || kind == 'D') {
                i += 2;
                continue;
            }
            if (kind != '[') reject("foreign escape", s, i);
            size_t j = i + 2;
            while (j < s.size() && static_cast<uint8_t>(s[j]) >= 0x20 &&
                   static_cast<uint8_t>(s[j]) <= 0x3F)
                ++j;
            if (j >= s.size() || static_cast<uint8_t>(s[j]) < 0x40 ||
                static_cast<uint8_t>(s[j]) > 0x7E)
                reject("bad control sequence", s, i);
            i = j + 1;
        } else if (b == '\r' || b == '\n' || b == 0x07) {
            ++i;
        } else {
            const size_t length = printableUtf8(s, i);
            if (length == 0) reject("raw byte to the terminal", s, i);
            i += length;
        }
    }
}

static void checkPlainText(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '\n') {
            ++i;
            continue;
        }
        const size_t length = printableUtf8(s, i);
        if (length == 0) reject("raw byte in the plain stream", s, i);
        i += length;
    }
}

static void checkInvariants(const ScreenModel& s) {
    check(s.row() >= 1 && s.row() <= kTextRows);
    check(s.column() >= 1 && s.column() <= kScreenColumns);
    check(s.nextRow() >= 1 && s.nextRow() <= kTextRows);
    for (int c = 1; c <= kScreenColumns; ++c) check(s.cell(kScreenRows, c) == Cell{});
    for (int r = 1; r <= kTextRows; ++r) {
        for (int c = 1; c <= kScreenColumns; ++c) {
            CellPart p = s.cell(r, c).part;
            if (p == CellPart::lead)
                check(c < kScreenColumns && s.cell(r, c + 1).part == CellPart::trail);
            if (p == CellPart::trail) check(c > 1 && s.cell(r, c - 1).part == CellPart::lead);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScreenModel s;
    PlainStream plain;
    s.setListener(&plain);
    AnsiRenderer renderer;
    std::string terminal;
    // The first bytes choose a start position and colour, the rest is the text,
    // cut into pieces at 0xFF bytes that move the cursor again.
    size_t i = 0;
    while (i < size) {
        if (i + 3 <= size) {
            s.moveTo(1 + data[i] % kTextRows, 1 + data[i + 1] % kScreenColumns);
            s.setColor(data[i + 2] % 32);
            i += 3;
        }
        size_t end = i;
        while (end < size && data[end] != 0xFF) ++end;
        s.writeText(std::string_view(reinterpret_cast<const char*>(data + i), end - i));
        checkInvariants(s);
        renderer.render(s, terminal);
        i = end + 1;
    }
    renderer.finish(terminal);
    checkTerminalBytes(terminal);
    checkPlainText(plain.text());
    return 0;
}
