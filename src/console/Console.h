// The console operations and screen pieces every screen is written with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/ScreenModel.h"
#include "console/TerminalPort.h"

namespace keldran {

// Sees the texts exactly as the program writes them, before the screen model
// acts on their control bytes (a transcript of a whole run, for example).
class ConsoleTap {
  public:
    virtual ~ConsoleTap() = default;
    virtual void onText(std::string_view text) = 0;
    virtual void onLineEnd() = 0;
};

struct Console {
    ScreenModel screen;
    TerminalPort* port = nullptr;
    ConsoleTap* tap = nullptr;
};

// Acts on a pending pause or interrupt: a pause waits for the second Ctrl+S;
// an interrupt empties the key queue, writes "*Break*" and throws Interrupted.
// SIGTERM/SIGHUP throw Terminated.
void keyCheckPoint(Console& console);

void clearScreen(Console& console);
void setColor(Console& console, int colour);         // 0..31, else failure 5
void locate(Console& console, int row, int column);  // 1..24, 1..80, else failure 5
int16_t cursorRow(Console& console);
int16_t cursorColumn(Console& console);
void writeText(Console& console, std::string_view text);
void writeLine(Console& console, std::string_view text);
// writeLine of the text make makes from seed, made only when it is needed:
// a line that scrolls away before anyone sees the screen is never made.
void writeLineLater(Console& console, LineMaker make, const LineSeed& seed);
// Whether every line is read as it is written (a tap, the plain stream), so
// that writeLineLater makes each at once.
inline bool everyLineIsRead(const Console& console) {
    return console.tap || console.screen.hasListener();
}
void lineEnd(Console& console);  // a line end at the cursor, as writeLine of an empty text
void ringBell(Console& console);
std::string pollKey(Console& console);  // empty when no key waits
// Blocks until a key waits (or an event is pending); shows the screen first.
void waitForKeyEvent(Console& console);
// The next key, waiting for one without spinning; keys already typed come first.
std::string waitForKey(Console& console);
void discardKeys(Console& console);

}  // namespace keldran
