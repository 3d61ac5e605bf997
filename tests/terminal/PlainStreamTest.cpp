#include <gtest/gtest.h>

#include <vector>

#include "codepage/ScreenGlyphs.h"
#include "console/Console.h"
#include "support/ScriptedPort.h"
#include "terminal/PlainStream.h"

namespace keldran {
namespace {

struct Plain : test::ScriptedConsole {
    Plain() { console.screen.setListener(&stream); }
    PlainStream stream;
};

TEST(PlainStream, TextInOrderWithOneLineEndPerLine) {
    Plain p;
    clearScreen(p.console);
    writeLine(p.console, "first");
    writeText(p.console, std::string(80, '='));  // pending, then one line end
    lineEnd(p.console);
    writeText(p.console, "C:\\DATA \xB1\xDF \x8A\xBF");
    ringBell(p.console);
    writeLine(p.console, "\x1b[2J");
    EXPECT_EQ(p.stream.text(),
              "first\n" + std::string(80, '=') + "\nC:\u00A5DATA \uFF71\uFF9F \u6F22\u241B[2J\n");
}

// A run of single-byte cells takes a short way for the bytes that show as
// themselves: every byte must still give the glyph it gives alone.
TEST(PlainStream, ARunGivesEveryBytesGlyph) {
    for (int first = 0; first < 256; first += 64) {
        Cell cells[64];
        uint8_t bytes[64];
        std::string expected;
        for (int i = 0; i < 64; ++i) {
            bytes[i] = cells[i].byte = static_cast<uint8_t>(first + i);
            expected += byteGlyph(cells[i].byte);
        }
        PlainStream stream;
        stream.onRun(cells, bytes, 64);
        EXPECT_EQ(stream.text(), expected) << first;
    }
}

// Runs are taken eight bytes at a time where all eight show as themselves:
// one byte that does not, at any place of a run of any length, still shows
// its own glyph, and the bytes around it theirs.
TEST(PlainStream, AnOtherByteAnywhereInARunShowsItsGlyph) {
    const uint8_t others[] = {0x5C, 0x7F, 0x80, 0x1F, 0x00, 0xA1, 0xDF, 0xFF};
    for (int length = 1; length <= 170; ++length) {
        for (int at = -1; at < length; ++at) {
            for (const uint8_t other : others) {
                std::vector<Cell> cells(static_cast<size_t>(length));
                std::vector<uint8_t> bytes(static_cast<size_t>(length));
                std::string expected;
                for (int i = 0; i < length; ++i) {
                    bytes[i] = i == at ? other : static_cast<uint8_t>(0x20 + (i * 7) % 0x5F);
                    cells[i].byte = bytes[i];
                    expected += byteGlyph(bytes[i]);
                }
                PlainStream stream;
                stream.onRun(cells.data(), bytes.data(), length);
                ASSERT_EQ(stream.text(), expected) << length << " " << at << " " << int(other);
            }
        }
    }
}

// A line written whole goes in at once where every byte shows as itself;
// one byte that does not, anywhere in a line of any length a row holds,
// shows its glyph, as the same line in cells would.
TEST(PlainStream, AWholeLineGivesEveryBytesGlyph) {
    const uint8_t others[] = {0x5C, 0x7F, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF};
    for (int length = 0; length <= 80; ++length) {
        for (int at = -1; at < length; ++at) {
            for (const uint8_t other : others) {
                std::string line, expected;
                for (int i = 0; i < length; ++i) {
                    const auto byte = i == at ? other : static_cast<uint8_t>(0x20 + (i * 7) % 0x5F);
                    line += static_cast<char>(byte);
                    expected += byteGlyph(byte);
                }
                Plain p;
                writeLine(p.console, line);
                ASSERT_EQ(p.stream.text(), expected + "\n")
                    << length << " " << at << " " << int(other);
            }
        }
    }
}

TEST(PlainStream, ACursorJumpBreaksOnlyALineThatHasText) {
    Plain p;
    writeText(p.console, "Question ?");
    locate(p.console, 23, 27);
    writeLine(p.console, "Push Any Key !!");
    locate(p.console, 23, 27);
    clearScreen(p.console);
    writeText(p.console, "*Break*");
    EXPECT_EQ(p.stream.text(), "Question ?\nPush Any Key !!\n*Break*");
}

TEST(PlainStream, CatchUpGivesTheRowsAlreadyWritten) {
    test::ScriptedConsole scripted;
    writeLine(scripted.console, "one  ");
    writeText(scripted.console, "two");
    PlainStream stream;
    stream.catchUp(scripted.console.screen);
    scripted.console.screen.setListener(&stream);
    writeLine(scripted.console, "!");
    EXPECT_EQ(stream.text(), "one\ntwo!\n");
}

}  // namespace
}  // namespace keldran
