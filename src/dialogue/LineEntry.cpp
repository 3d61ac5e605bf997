#include "dialogue/LineEntry.h"

#include "dialogue/LineEditor.h"
#include "ground/Messages.h"

namespace keldran {

namespace {

// A cursor state in the rows of the echo, counted from where the entry
// began as if the screen never scrolled. Pending: past column 80.
struct Spot {
    int row;
    int column;
    bool pending;
    bool operator==(const Spot&) const = default;
};

// The index of the cell a spot writes next, counted along the rows.
int cellIndex(const Spot& s) {
    return s.pending ? s.row * kScreenColumns : (s.row - 1) * kScreenColumns + s.column - 1;
}

// One character of `width` cells written at `s`, as the screen writes it: a
// pending cursor first goes to the next row, and a double-width character
// never starts in column 80 (that cell is skipped).
struct Placement {
    Spot cell;
    Spot after;
    bool skipsColumn80 = false;
};

Placement place(Spot s, int width) {
    Placement p;
    if (s.pending) s = Spot{s.row + 1, 1, false};
    if (width == 2 && s.column == kScreenColumns) {
        p.skipsColumn80 = true;
        s = Spot{s.row + 1, 1, false};
    }
    p.cell = s;
    s.column += width;
    if (s.column > kScreenColumns) s = Spot{s.row, kScreenColumns, true};
    p.after = s;
    return p;
}

// The echo of one entry: where it began and how far it has drawn.
struct Echo {
    Spot start;
    uint64_t scrollsAtStart = 0;
    int drawnEnd = 0;  // cell index past the last cell the echo has written
};

Spot spotBefore(const Echo& echo, std::string_view text, std::size_t at) {
    Spot s = echo.start;
    for (std::size_t i = 0; i < at; i += characterLength(text, i))
        s = place(s, static_cast<int>(characterLength(text, i))).after;
    return s;
}

int screenRow(const Console& console, const Echo& echo, int row) {
    return row - static_cast<int>(console.screen.scrollCount() - echo.scrollsAtStart);
}

Spot modelSpot(const Console& console, const Echo& echo) {
    const ScreenModel& m = console.screen;
    const int scrolled = static_cast<int>(m.scrollCount() - echo.scrollsAtStart);
    return Spot{m.row() + scrolled, m.column(), m.pending()};
}

// Puts the screen cursor where writing goes on at spot `s`. Moves only when
// it is elsewhere: a needless move would break the line of a piped echo.
void moveTo(Console& console, const Echo& echo, const Spot& s) {
    if (modelSpot(console, echo) == s) return;
    const int row = screenRow(console, echo, s.row);
    if (!s.pending) {
        locate(console, row, s.column);
    } else if (row < kTextRows) {
        locate(console, row + 1, 1);
    } else {
        locate(console, kTextRows, 1);  // the line end that a pending bottom row still owes
        lineEnd(console);
    }
}

// Redraws the text from its first changed character; blanks erase what the
// old text covered beyond the new one.
void redrawFrom(Console& console, Echo& echo, std::string_view text, std::size_t from) {
    Spot s = spotBefore(echo, text, from);
    moveTo(console, echo, s);
    std::string tail;
    for (std::size_t i = from; i < text.size();) {
        const std::size_t n = characterLength(text, i);
        Placement p = place(s, static_cast<int>(n));
        if (p.skipsColumn80) tail += ' ';
        tail.append(text.substr(i, n));
        s = p.after;
        i += n;
    }
    const int end = cellIndex(s);
    if (echo.drawnEnd > end) tail.append(static_cast<std::size_t>(echo.drawnEnd - end), ' ');
    writeText(console, tail);
    echo.drawnEnd = end;
}

// The start of the character that holds byte `at`; `at` itself past the end.
std::size_t characterStartAt(std::string_view text, std::size_t at) {
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i))
        if (at < i + characterLength(text, i)) return i;
    return at;
}

void redraw(Console& console, Echo& echo, std::string_view before, std::string_view after) {
    if (before == after) return;
    std::size_t same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same]) ++same;
    redrawFrom(console, echo, after, characterStartAt(after, same));
}

// The screen cursor to the text cursor. At the end of a text that fills its
// last row the cursor is pending, which only writing the last character gives.
void showCursor(Console& console, const Echo& echo, const EntryLine& line) {
    std::string_view text = line.text;
    if (line.cursor < text.size()) {
        Spot before = spotBefore(echo, text, line.cursor);
        Spot cell = place(before, static_cast<int>(characterLength(text, line.cursor))).cell;
        moveTo(console, echo, cell);
        return;
    }
    Spot end = spotBefore(echo, text, text.size());
    if (modelSpot(console, echo) == end) return;
    if (!end.pending || text.empty()) {
        moveTo(console, echo, end);
        return;
    }
    const std::size_t last = characterStartAt(text, text.size() - 1);
    const int width = static_cast<int>(characterLength(text, last));
    moveTo(console, echo, place(spotBefore(echo, text, last), width).cell);
    writeText(console, text.substr(last));
}

// The line end after the accepted text, from the row where the text ends.
void endEcho(Console& console, const Echo& echo, std::string_view text) {
    Spot end = spotBefore(echo, text, text.size());
    if (modelSpot(console, echo) != end)
        locate(console, screenRow(console, echo, end.row), end.column);
    lineEnd(console);
}

std::string enterLine(Console& console, std::string_view prompt) {
    writeText(console, prompt);
    writeText(console, "? ");
    return editLine(console);
}

void askAgain(Console& console) {
    lineEnd(console);
    writeLine(console, kReentryMessage);
}

}  // namespace

std::string editLine(Console& console) {
    const ScreenModel& m = console.screen;
    Echo echo{Spot{m.row(), m.column(), m.pending()}, m.scrollCount(), 0};
    echo.drawnEnd = cellIndex(echo.start);
    EntryLine line;
    for (;;) {
        const std::string before = line.text;
        KeyEffect effect = applyEditKey(line, waitForKey(console));
        if (effect.bell) ringBell(console);
        redraw(console, echo, before, line.text);
        if (effect.accepted) break;
        showCursor(console, echo, line);
    }
    endEcho(console, echo, line.text);
    return line.text;
}

std::string readTextEntry(Console& console, std::string_view prompt) {
    for (;;) {
        std::string line = enterLine(console, prompt);
        if (std::optional<std::string> item = parseTextItem(line)) return *item;
        askAgain(console);
    }
}

int16_t readIntegerEntry(Console& console, std::string_view prompt) {
    for (;;) {
        std::string line = enterLine(console, prompt);
        IntegerItem item = parseIntegerItem(line);
        if (item.status == IntegerStatus::ok) return item.value;
        if (item.status == IntegerStatus::overflow) {
            lineEnd(console);
            writeText(console, failureMessage(FailureNumber::overflow));
        }
        askAgain(console);
    }
}

}  // namespace keldran
