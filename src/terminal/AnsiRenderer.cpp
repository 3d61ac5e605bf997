#include "terminal/AnsiRenderer.h"

#include "codepage/ScreenGlyphs.h"

namespace keldran {

namespace {

constexpr int kMergeGap = 6;  // a cursor move costs about as much as six cells

// The console's colour bits are 1 blue, 2 green, 4 red; ANSI's are 1 red,
// 2 green, 4 blue.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

bool partOfPair(const Cell& c) {
    return c.part != CellPart::single;
}

}  // namespace

std::vector<CellSpan> changedSpans(const Cell* shown, const Cell* wanted, int count) {
    std::vector<CellSpan> spans;
    int c = 0;
    while (c < count) {
        if (shown[c] == wanted[c]) {
            ++c;
            continue;
        }
        int begin = c;
        int end = c + 1;
        int same = 0;
        for (int k = end; k < count; ++k) {
            if (shown[k] == wanted[k]) {
                if (++same > kMergeGap) break;
            } else {
                same = 0;
                end = k + 1;
            }
        }
        // A pair is drawn as one glyph: never start or end inside one.
        if (begin > 0 &&
            (shown[begin].part == CellPart::trail || wanted[begin].part == CellPart::trail))
            --begin;
        if (end < count &&
            (shown[end - 1].part == CellPart::lead || wanted[end - 1].part == CellPart::lead))
            ++end;
        if (!spans.empty() && begin <= spans.back().end)
            spans.back().end = end;
        else
            spans.push_back({begin, end});
        c = end;
    }
    return spans;
}

std::string colourSequence(int colour, const RenderOptions& options) {
    std::string s = "\x1b[0";
    if (options.colour) {
        s += ";3";
        appendNumber(s, kAnsiColour[colour & 7]);
        s += ";40";
    }
    if (colour & 8) s += ";7";
    if (colour & 16) s += ";5";
    s += 'm';
    return s;
}

std::string_view AnsiRenderer::resetBytes() {
    // Save and restore the cursor around the scroll-region reset, which homes it.
    return "\x1b"
           "7\x1b[r\x1b"
           "8\x1b[0m\x1b[?7h\x1b[?25h\r\n";
}

void AnsiRenderer::moveTo(int row, int column, std::string& out) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    out += "\x1b[";
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
    cursorRow_ = row;
    cursorColumn_ = column;
}

void AnsiRenderer::useColour(int colour, std::string& out) {
    if (colour == colour_) return;
    out += colourSequence(colour, options_);
    colour_ = colour;
}

// Clears the window once and fixes the modes the renderer relies on: no
// auto-wrap (the model places every character), scrolling in rows 1 to 24.
void AnsiRenderer::start(const ScreenModel& screen, std::string& out) {
    out += "\x1b[0m\x1b[H\x1b[2J\x1b[?7l\x1b[1;24r";
    colour_ = -1;
    cursorRow_ = cursorColumn_ = 0;
    for (int r = 1; r <= kScreenRows; ++r) paintRow(screen, r, out);
    scrolls_ = screen.scrollCount();
    started_ = true;
}

void AnsiRenderer::scroll(uint64_t lines, std::string& out) {
    useColour(7, out);  // the new bottom row is blank on black
    moveTo(kTextRows, 1, out);
    for (uint64_t i = 0; i < lines; ++i)
        out +=
            "\x1b"
            "D";  // index: scrolls at the region's foot
    int n = static_cast<int>(lines);
    for (int r = 0; r < kTextRows; ++r) shown_[r] = r + n < kTextRows ? shown_[r + n] : Row{};
}

void AnsiRenderer::paintSpan(const ScreenModel& screen, int row, CellSpan span, std::string& out) {
    for (int c = span.begin; c < span.end; ++c) {
        const Cell& cell = screen.cell(row, c + 1);
        useColour(cell.colour, out);
        bool pair = cell.part == CellPart::lead && c + 1 < kScreenColumns &&
                    screen.cell(row, c + 2).part == CellPart::trail;
        if (pair) {
            std::string glyph = pairGlyph(cell.byte, screen.cell(row, c + 2).byte);
            if (isSurelyWide(glyph)) {
                moveTo(row, c + 1, out);
                out += glyph;
                cursorColumn_ += 2;
            } else {
                // Shown one or two columns wide, depending on the terminal:
                // blank the second cell first, then place the glyph.
                moveTo(row, c + 2, out);
                out += ' ';
                cursorColumn_ = 0;
                moveTo(row, c + 1, out);
                out += glyph;
                cursorColumn_ = 0;
            }
            shown_[row - 1][c] = cell;
            shown_[row - 1][c + 1] = screen.cell(row, c + 2);
            ++c;
            continue;
        }
        moveTo(row, c + 1, out);
        uint8_t byte = partOfPair(cell) ? 0x80 : cell.byte;  // a lone half shows U+FFFD
        out += byteGlyph(byte);
        cursorColumn_ = isSurelyNarrow(byte) ? cursorColumn_ + 1 : 0;
        shown_[row - 1][c] = cell;
    }
    // Without auto-wrap the cursor sticks at column 80.
    if (cursorColumn_ > kScreenColumns) cursorColumn_ = 0;
}

void AnsiRenderer::paintRow(const ScreenModel& screen, int row, std::string& out) {
    paintSpan(screen, row, CellSpan{0, kScreenColumns}, out);
}

void AnsiRenderer::render(const ScreenModel& screen, std::string& out) {
    out += "\x1b[?25l";  // no cursor flicker while drawing
    if (screen.bellCount() != bells_) {
        out += '\a';
        bells_ = screen.bellCount();
    }
    uint64_t lines = screen.scrollCount() - scrolls_;
    if (started_ && lines >= static_cast<uint64_t>(kTextRows)) started_ = false;
    if (!started_) {
        start(screen, out);
    } else {
        if (lines > 0) scroll(lines, out);
        scrolls_ = screen.scrollCount();
        for (int r = 1; r <= kScreenRows; ++r) {
            const Cell* wanted = &screen.cell(r, 1);
            for (CellSpan span : changedSpans(shown_[r - 1].data(), wanted, kScreenColumns))
                paintSpan(screen, r, span, out);
        }
    }
    int row = screen.row();
    int column = screen.pending() ? kScreenColumns : screen.column();
    moveTo(row, column, out);
    // The shell goes on below a row the program has begun.
    finalRow_ = screen.pending() || screen.column() > 1 ? row + 1 : row;
    out += "\x1b[?25h";
}

void AnsiRenderer::finish(std::string& out) const {
    out += "\x1b[0m\x1b[r\x1b[?7h\x1b[";  // the region reset homes the cursor
    appendNumber(out, finalRow_);
    out += ";1H";
    out += "\x1b[?25h";
}

void AnsiRenderer::tooSmall(int columns, int rows, std::string& out) {
    out += "\x1b[0m\x1b[r\x1b[H\x1b[2J";
    if (options_.tooSmallText) {
        out += options_.tooSmallText(columns, rows);
    } else {
        out += "A window of at least 80 x 25 is needed (now ";
        appendNumber(out, columns);
        out += " x ";
        appendNumber(out, rows);
        out += ")";
    }
    started_ = false;
}

}  // namespace keldran
