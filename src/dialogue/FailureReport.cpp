#include "dialogue/FailureReport.h"

#include <cstdio>

#include "dialogue/ConversionScreen.h"
#include "ground/Messages.h"

namespace keldran {

namespace {

// The one labelled step of the program is where the data-set choice goes on
// after a failed reading of VEL; the steps that come after it say so when
// they raise a failure.
constexpr const char* kLabelledLineText = "2852  ";
constexpr const char* kNoLineText = "[No line number]  ";

// Any key ends the prompt; so does the interrupt key, quietly, since the
// program is ending anyway. A pause still holds it.
void waitForExitKey(Console& console) {
    TerminalPort& port = *console.port;
    for (;;) {
        if (port.events.load(std::memory_order_acquire) & kInterruptPending) {
            port.events.fetch_and(~(kInterruptPending | kPauseRequested));
            return;
        }
        if (!pollKey(console).empty()) return;
        waitForKeyEvent(console);
    }
}

// Keys typed before the prompt stood do not count, the two watched keys included.
void forgetTypedKeys(Console& console) {
    discardKeys(console);
    console.port->events.fetch_and(~(kInterruptPending | kPauseRequested));
}

}  // namespace

std::string lineLabelText(const Failure& failure) {
    return failure.label == LineLabel::afterDefaultDirectory ? kLabelledLineText : kNoLineText;
}

std::string locationText(uint32_t location) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(location >> 16),
                  static_cast<unsigned>(location & 0xFFFF));
    return text;
}

void showFailureReport(RunState& state, const Failure& failure) {
    Console& c = state.console;
    setColor(c, 7);
    lineEnd(c);
    writeLine(c, failureMessage(failure.number));
    writeText(c, "line=");
    writeText(c, lineLabelText(failure));
    writeText(c, "module=");
    writeText(c, "KELDRAN ");
    writeText(c, " at address ");
    writeText(c, locationText(failure.location));
    lineEnd(c);
    closeAllFiles(state);
    waitExitKey(c);
}

void finishBreak(RunState& state) {
    closeAllFiles(state);
    waitExitKey(state.console);
}

void waitExitKey(Console& console) {
    if (!console.port->interactive()) return;
    lineEnd(console);
    writeText(console, kExitKeyPrompt);
    console.port->pauseBriefly();
    forgetTypedKeys(console);
    waitForExitKey(console);
    lineEnd(console);
}

}  // namespace keldran
