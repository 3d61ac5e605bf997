/*
 * Carries out the console operations on a screen model, a port and an optional tap. Operations
 * that read or change the screen, and the key poll, first pass keyCheckPoint, so a pending break
 * or termination throws before they take effect. Text goes to the tap, then the model, and the
 * port is told last that the screen changed.
 */
#include "console/Console.h"

#include "ground/Failure.h"

namespace keldran {

void keyCheckPoint(Console& console) {
    TerminalPort& port = *console.port;
    unsigned events = port.events.load(std::memory_order_acquire);
    if (events == 0) return;
    // Termination comes before pause and break, and its bit stays set, so a later check throws
    // again.
    if (events & kTerminateRequest) throw Terminated{port.terminateSignal.load()};
    // A pause is waited out only while no interrupt is pending; with both bits set, the break
    // below is taken at once.
    if ((events & (kPauseRequested | kInterruptPending)) == kPauseRequested) {
        port.present(console.screen);
        port.waitWhilePaused();
        // The bits may have changed during the wait, so the old copy cannot be used for the tests
        // that follow.
        events = port.events.load(std::memory_order_acquire);
        if (events & kTerminateRequest) throw Terminated{port.terminateSignal.load()};
    }
    if (events & kInterruptPending) {
        // Clearing the pause bit too keeps the next check from stopping in a pause that the break
        // has ended.
        port.events.fetch_and(~(kInterruptPending | kPauseRequested));
        port.discardKeys();
        // Written straight to the model, so the tap does not see it.
        console.screen.writeText("*Break*");
        port.screenChanged(console.screen);
        throw Interrupted{};
    }
}

void clearScreen(Console& console) {
    keyCheckPoint(console);
    console.screen.clearTextArea();
    console.port->screenChanged(console.screen);
}

void setColor(Console& console, int colour) {
    keyCheckPoint(console);
    if (colour < 0 || colour > 31)
        raiseFailure(FailureNumber::argumentOutOfRange, "colour out of range");
    console.screen.setColor(colour);
}

void locate(Console& console, int row, int column) {
    keyCheckPoint(console);
    if (row < 1 || row > kTextRows || column < 1 || column > kScreenColumns)
        raiseFailure(FailureNumber::argumentOutOfRange, "cursor position out of range");
    console.screen.moveTo(row, column);
}

int16_t cursorRow(Console& console) {
    keyCheckPoint(console);
    return static_cast<int16_t>(console.screen.nextRow());
}

int16_t cursorColumn(Console& console) {
    keyCheckPoint(console);
    return static_cast<int16_t>(console.screen.nextColumn());
}

void writeText(Console& console, std::string_view text) {
    keyCheckPoint(console);
    if (console.tap) console.tap->onText(text);
    console.screen.writeText(text);
    console.port->screenChanged(console.screen);
}

void writeLine(Console& console, std::string_view text) {
    keyCheckPoint(console);
    if (console.tap) {
        console.tap->onText(text);
        console.tap->onLineEnd();
    }
    console.screen.writeLine(text);
    console.port->screenChanged(console.screen);
}

void writeLineLater(Console& console, LineMaker make, const LineSeed& seed) {
    // A tap needs the text now, so the line is made here and handed to writeLine, which does the
    // key check itself.
    if (console.tap) {
        char text[kMaxMadeLine];
        const char* const end = make(seed, text);
        writeLine(console, std::string_view(text, static_cast<std::size_t>(end - text)));
        return;
    }
    keyCheckPoint(console);
    console.screen.writeLineLater(make, seed);
    console.port->screenChanged(console.screen);
}

void lineEnd(Console& console) {
    // Going through writeLine lets a tap see an empty text and then the line end.
    writeLine(console, {});
}

void ringBell(Console& console) {
    keyCheckPoint(console);
    console.screen.bell();
    console.port->screenChanged(console.screen);
}

std::string pollKey(Console& console) {
    keyCheckPoint(console);
    std::string key;
    console.port->takeKey(key);
    return key;
}

void waitForKeyEvent(Console& console) {
    console.port->present(console.screen);
    console.port->waitForInput();
}

void discardKeys(Console& console) {
    console.port->discardKeys();
}

// Key waits block in the port instead of spinning: same keys, no CPU.
std::string waitForKey(Console& console) {
    for (;;) {
        // Each round polls before it blocks, so a key already queued returns at once, and a break
        // that ends the wait is thrown from here.
        std::string key = pollKey(console);
        if (!key.empty()) return key;
        waitForKeyEvent(console);
    }
}

}  // namespace keldran
