/*
 * Checks that the escape sequences the renderer sends make a terminal show what the screen model
 * holds. A typical test writes to a console, renders its model, plays the bytes into a VtScreen
 * and compares the two cell by cell. Renderer and VtScreen live through the whole test, so a later
 * render builds on what the earlier ones left on the terminal. The colour sequences and the spans
 * of changed cells are tested apart, on plain values.
 */
#include <gtest/gtest.h>

#include <random>

#include "codepage/ScreenGlyphs.h"
#include "console/Console.h"
#include "dialogue/Screens.h"
#include "support/ScriptedPort.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/VtScreen.h"

namespace keldran {
namespace {

using test::VtCell;
using test::VtScreen;

// The ASSERT leaves only this helper at the first wrong cell, so the cursor is then not compared
// and the calling test runs on unless it asks HasFatalFailure itself.
void expectShowsModel(const VtScreen& vt, const ScreenModel& m, const RenderOptions& options,
                      const std::string& when = {}) {
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenColumns; ++c)
            ASSERT_EQ(vt.cell(r, c), test::shownCell(m, r, c, options.colour))
                << when << " row " << r << " column " << c << ": " << vt.rowText(r);
    EXPECT_EQ(vt.cursorRow(), m.row()) << when;
    // A pending model has filled column 80 without moving to the next row; the terminal's cursor
    // is then expected to stand on column 80 itself.
    EXPECT_EQ(vt.cursorColumn(), m.pending() ? kScreenColumns : m.column()) << when;
}

// A model, a renderer and a terminal that plays what the renderer sends.
struct Rendered : test::ScriptedConsole {
    explicit Rendered(RenderOptions options = {}) : options(options), renderer(options) {}
    // Every render is played into vt before its bytes are returned. Bytes left unplayed would put
    // vt out of step with what the renderer believes is on the terminal.
    std::string render() {
        std::string out;
        renderer.render(console.screen, out);
        vt.play(out);
        return out;
    }
    ScreenModel& model() { return console.screen; }

    RenderOptions options;
    AnsiRenderer renderer;
    VtScreen vt;
};

// The table shows how a colour number is built: the low three bits choose the colour, 8 adds
// reverse (7) and 16 adds blinking (5). 29 is 16 + 8 + 5, so it gives 35 with 7 and 5. The low
// bits are not in ANSI order: 1 gives 34 and 4 gives 31. The leading 0 clears the attributes of
// the text before.
TEST(ColourSequence, TableOfColoursReverseAndBlink) {
    struct Case {
        int colour;
        const char* colourOn;
        const char* colourOff;
    } cases[] = {
        {0, "\x1b[0;30;40m", "\x1b[0m"},      {1, "\x1b[0;34;40m", "\x1b[0m"},
        {2, "\x1b[0;32;40m", "\x1b[0m"},      {3, "\x1b[0;36;40m", "\x1b[0m"},
        {4, "\x1b[0;31;40m", "\x1b[0m"},      {5, "\x1b[0;35;40m", "\x1b[0m"},
        {6, "\x1b[0;33;40m", "\x1b[0m"},      {7, "\x1b[0;37;40m", "\x1b[0m"},
        {11, "\x1b[0;36;40;7m", "\x1b[0;7m"}, {12, "\x1b[0;31;40;7m", "\x1b[0;7m"},
        {20, "\x1b[0;31;40;5m", "\x1b[0;5m"}, {29, "\x1b[0;35;40;7;5m", "\x1b[0;7;5m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colourSequence(c.colour, RenderOptions{true}), c.colourOn) << c.colour;
        EXPECT_EQ(colourSequence(c.colour, RenderOptions{false}), c.colourOff) << c.colour;
    }
}

TEST(AnsiRenderer, FirstRenderClearsOnceAndShowsTheBannerExactly) {
    Rendered t;
    clearScreen(t.console);
    showBanner(t.console);
    setColor(t.console, 20);
    writeText(t.console, "blinking red");
    std::string out = t.render();
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    // Rows 1 to 24 become the scrolling region, which keeps row 25 out of every scroll.
    EXPECT_NE(out.find("\x1b[1;24r"), std::string::npos);
    EXPECT_FALSE(t.vt.autoWrap());
    expectShowsModel(t.vt, t.model(), t.options);
    EXPECT_EQ(t.render().find("\x1b[2J"), std::string::npos) << "the window is cleared once";
}

TEST(AnsiRenderer, NoColorKeepsReverseVideoAndBlinking) {
    Rendered t(RenderOptions{false});
    clearScreen(t.console);
    showBanner(t.console);
    // 28 is 16 + 8 + 4: blinking, reverse and red. Without colour the first two must still be
    // sent, and the foreground stays -1.
    setColor(t.console, 28);
    writeText(t.console, "x");
    t.render();
    expectShowsModel(t.vt, t.model(), t.options);
    EXPECT_TRUE(t.vt.cell(1, 1).reverse);
    EXPECT_EQ(t.vt.cell(1, 1).fg, -1);
    EXPECT_TRUE(t.vt.cell(11, 1).blink && t.vt.cell(11, 1).reverse);
}

TEST(AnsiRenderer, ScrollsAreSentAsScrollsOfTheTextArea) {
    Rendered t;
    for (int i = 1; i <= 24; ++i) writeLine(t.console, "line " + std::to_string(i));
    t.render();
    for (int i = 25; i <= 27; ++i) writeLine(t.console, "line " + std::to_string(i));
    std::string out = t.render();
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
    // ESC D moves down a line and scrolls at the bottom of the region. The literal is cut after
    // each \x1b because D is a hex digit and would be read as part of the escape. Three in a row
    // must be found and four must not, one for each line added.
    EXPECT_NE(out.find("\x1b"
                       "D\x1b"
                       "D\x1b"
                       "D"),
              std::string::npos);
    EXPECT_EQ(out.find("\x1b"
                       "D\x1b"
                       "D\x1b"
                       "D\x1b"
                       "D"),
              std::string::npos);
    EXPECT_EQ(out.find("\x1b[25;"), std::string::npos) << "row 25 is never addressed";
    EXPECT_LT(out.size(), 200u) << "only the new rows are drawn";
    EXPECT_EQ(t.vt.scrollsOf(1), 3);
    expectShowsModel(t.vt, t.model(), t.options);
}

// After 60 lines nothing of the old 24 rows is left, so scrolling would save no drawing. The empty
// render first gets the clearing of the window out of the way.
TEST(AnsiRenderer, AWholeScreenOfScrollsIsOneRepaint) {
    Rendered t;
    t.render();
    for (int i = 1; i <= 60; ++i) writeLine(t.console, "line " + std::to_string(i));
    std::string out = t.render();
    EXPECT_EQ(out.find("\x1b"
                       "D"),
              std::string::npos);
    expectShowsModel(t.vt, t.model(), t.options);
}

TEST(AnsiRenderer, FileBytesAreShownAsGlyphsNeverSent) {
    Rendered t;
    // Cut after \xFD, since the C that follows is a hex digit too. Control bytes come out as their
    // control pictures, and 0xFD and 0x80, which have no character, as U+FFFD.
    writeText(t.console,
              "A\x1b[31mB\xFD"
              "C\x7f\x01\x80");
    std::string out = t.render();
    EXPECT_EQ(t.vt.rowText(1), "A\u241B[31mB\uFFFDC\u2421\u2401\uFFFD");
    EXPECT_EQ(out.find("\x1b[31m"), std::string::npos);
    // C2 9B is the UTF-8 form of U+009B, which terminals may take as the start of a control
    // sequence just like ESC [.
    EXPECT_EQ(out.find("\xC2\x9B"), std::string::npos);
    expectShowsModel(t.vt, t.model(), t.options);
}

TEST(AnsiRenderer, CodePageTextYenKatakanaAndDoubleByteCharacters) {
    Rendered t;
    // A path, katakana with the degree mark, a kanji, a Greek mu (shown one
    // column wide on most terminals), a pair without a character, then "|".
    writeText(t.console, "C:\\DATA \xB1\xDF \x8A\xBF\x83\xCA\x85\x40|");
    t.render();
    EXPECT_EQ(t.vt.rowText(1), "C:\u00A5DATA \uFF71\uFF9F \u6F22\u03BC \u3013|");
    // Eight cells for the path and its space, two katakana and a space make 11; three pairs take
    // 12 to 17, so the bar stands in column 18. If the narrow mu took one cell only, it would
    // stand in 17.
    EXPECT_EQ(t.vt.cell(1, 18).glyph, "|") << "each pair fills two cells";
    expectShowsModel(t.vt, t.model(), t.options);
}

TEST(AnsiRenderer, OverwritingHalfAPairRepaintsTheWholePair) {
    Rendered t;
    writeText(t.console,
              "ab\x8A\xBF"
              "cd");
    t.render();
    // The pair fills columns 3 and 4, so the x lands on its second half. The first half cannot
    // stand alone and must turn blank, though nothing was written to column 3.
    locate(t.console, 1, 4);
    writeText(t.console, "x");
    t.render();
    EXPECT_EQ(t.vt.rowText(1),
              "ab x"
              "cd");
    expectShowsModel(t.vt, t.model(), t.options);
}

TEST(AnsiRenderer, CursorBellAndPendingState) {
    Rendered t;
    writeText(t.console, std::string(80, '='));
    ringBell(t.console);
    t.render();
    EXPECT_EQ(t.vt.bells(), 1);
    EXPECT_EQ(t.vt.cursorRow(), 1);
    EXPECT_EQ(t.vt.cursorColumn(), 80) << "pending: at column 80";
    t.render();
    EXPECT_EQ(t.vt.bells(), 1) << "a bell rings once";
}

TEST(AnsiRenderer, FinishPutsTheModesBackAndTheCursorBelowTheText) {
    Rendered t;
    locate(t.console, 5, 1);
    writeText(t.console, "*Break*");
    t.render();
    std::string out;
    t.renderer.finish(out);
    t.vt.play(out);
    EXPECT_TRUE(t.vt.autoWrap());
    EXPECT_EQ(t.vt.cursorRow(), 6);
    EXPECT_EQ(t.vt.cursorColumn(), 1);
    // Without parameters this gives the whole window back to scrolling. It also sends the cursor
    // home, so the cursor must be placed after it.
    EXPECT_NE(out.find("\x1b[r"), std::string::npos);
}

// Writes of every kind, drawn at random moments: the terminal always ends up
// showing exactly the model.
TEST(AnsiRenderer, IncrementalRendersAlwaysMatchTheModel) {
    Rendered t;
    // The fixed seed makes a failing step come back on the next run.
    std::mt19937 random(1234);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string pieces[] = {
        "hello",    "\x8A\xBF\x8E\x9A",   "\xB1\xB2\xDF", "\t",   "\x1b",    "\\",
        "\x83\xCA", std::string(83, '#'), "\x1c\x1c",     "\x1d", "\x1e\x1f"};
    for (int step = 0; step < 3000; ++step) {
        switch (pick(10)) {
            case 0:
                setColor(t.console, pick(32));
                break;
            case 1:
                locate(t.console, 1 + pick(24), 1 + pick(80));
                break;
            case 2:
                // The 11 is the number of pieces and must change with the array.
                writeLine(t.console, pieces[pick(11)]);
                break;
            case 3:
                if (pick(20) == 0) clearScreen(t.console);
                break;
            default:
                writeText(t.console, pieces[pick(11)]);
                break;
        }
        // About one step in seven is drawn, so several writes usually pile up between two renders.
        if (pick(7) == 0) {
            t.render();
            expectShowsModel(t.vt, t.model(), t.options, "step " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ChangedSpans, FindsMergesAndWidensSpans) {
    std::array<Cell, 80> shown{}, wanted{};
    EXPECT_TRUE(changedSpans(shown.data(), wanted.data(), 80).empty());
    wanted[3].byte = 'a';
    wanted[6].byte = 'b';   // close: one span
    wanted[40].byte = 'c';  // far: a span of its own
    // Spans are half open: 3 to 7 covers cells 3 to 6, with the unchanged cells 4 and 5 redrawn as
    // part of it.
    EXPECT_EQ(changedSpans(shown.data(), wanted.data(), 80),
              (std::vector<CellSpan>{{3, 7}, {40, 41}}));
    shown = wanted;
    shown[60] = Cell{0x8A, 7, CellPart::lead};
    shown[61] = Cell{0xBF, 7, CellPart::trail};
    wanted[60] = shown[60];
    // Only cell 61 differs, but the span must begin at 60, where the old pair began.
    wanted[61] = Cell{'x', 7, CellPart::single};  // only the trail changes
    EXPECT_EQ(changedSpans(shown.data(), wanted.data(), 80), (std::vector<CellSpan>{{60, 62}}));
}

}  // namespace
}  // namespace keldran
