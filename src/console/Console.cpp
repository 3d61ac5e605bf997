#include "console/Console.h"

#include "flow/Failure.h"

namespace keldran {

const char* const kCreditText = "Written for the KELDRAN laboratory tools";

void keyCheckPoint(Console& console) {
    TerminalPort& port = *console.port;
    unsigned events = port.events.load(std::memory_order_acquire);
    if (events == 0) return;
    if (events & kTerminateRequest) throw Terminated{port.terminateSignal.load()};
    if ((events & (kPauseRequested | kInterruptPending)) == kPauseRequested) {
        port.present(console.screen);
        port.waitWhilePaused();
        events = port.events.load(std::memory_order_acquire);
        if (events & kTerminateRequest) throw Terminated{port.terminateSignal.load()};
    }
    if (events & kInterruptPending) {
        port.events.fetch_and(~(kInterruptPending | kPauseRequested));
        port.discardKeys();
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
    if (colour < 0 || colour > 31) raiseFailure(5, "colour out of range");
    console.screen.setColour(colour);
}

void locate(Console& console, int row, int column) {
    keyCheckPoint(console);
    if (row < 1 || row > kTextRows || column < 1 || column > kScreenColumns)
        raiseFailure(5, "cursor position out of range");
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
    console.screen.writeText(text);
    console.screen.lineEnd();
    console.port->screenChanged(console.screen);
}

void emptyLine(Console& console) {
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
static std::string nextKey(Console& console) {
    for (;;) {
        std::string key = pollKey(console);
        if (!key.empty()) return key;
        waitForKeyEvent(console);
    }
}

static void writeRule(Console& console) {
    writeText(console, std::string(40, '<'));
    writeLine(console, std::string(40, '>'));
}

void showBanner(Console& console) {
    setColor(console, 11);
    writeRule(console);
    setColor(console, 6);
    emptyLine(console);
    writeText(console, "    File Converter     <<");
    setColor(console, 12);
    writeText(console, "KELDRAN");
    setColor(console, 6);
    writeLine(console, ">>  Ver.3.01    08 Apr.1998.");
    setColor(console, 3);
    std::string credit(kCreditText);
    writeLine(console, std::string(79 - credit.size(), ' ') + credit);
    emptyLine(console);
    emptyLine(console);
    setColor(console, 2);
    writeLine(console, "    This program works to read <.DM>+<.0>+<.1> file in Rigaku PROGRAM, ");
    writeLine(console, "    and to create a new ASCII file <.TMA> in the same DIRECTORY!");
    emptyLine(console);
    setColor(console, 11);
    writeRule(console);
    setColor(console, 7);
}

std::string askYesNo(Console& console) {
    writeText(console, " OK ?   (Y/N)    ");
    std::string answer;
    while (answer.empty()) {
        std::string key = nextKey(console);
        if (key == "Y" || key == "y")
            answer = "Y";
        else if (key == "N" || key == "n")
            answer = "N";
    }
    writeLine(console, answer);
    return answer;
}

void waitAnyKey(Console& console) {
    locate(console, 23, 27);
    setColor(console, 4);
    writeLine(console, "Push Any Key !!         ");
    nextKey(console);
    locate(console, 23, 27);
    writeLine(console, std::string(24, ' '));
    setColor(console, 7);
}

}  // namespace keldran
