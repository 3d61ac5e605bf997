#include "flow/FailureReport.h"

#include <cstdio>

#include "convert/Conversion.h"
#include "flow/FailureMessages.h"

namespace keldran {

namespace {

// The one labelled step of the program is where the data-set choice goes on
// after a failed reading of VEL; the entry dialogues and the path splitting
// come after it, everything else that can fail before it or in no order.
constexpr const char* kLabelledLineText = "2852  ";
constexpr const char* kNoLineText = "[No line number]  ";
constexpr const char* kFilesAfterTheLabel[] = {"PathDialogues.cpp", "PathParts.cpp"};

bool raisedAfterTheLabel(const Failure& failure) {
    const uint32_t file = failure.location >> 16;
    for (const char* name : kFilesAfterTheLabel)
        if (codeLocation(CodeSite{name, 0}) >> 16 == file) return true;
    return false;
}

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
    return raisedAfterTheLabel(failure) ? kLabelledLineText : kNoLineText;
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
    emptyLine(c);
    writeLine(c, failureMessage(failure.number));
    writeText(c, "line=");
    writeText(c, lineLabelText(failure));
    writeText(c, "module=");
    writeText(c, "KELDRAN ");
    writeText(c, " at address ");
    writeText(c, locationText(failure.location));
    emptyLine(c);
    closeAllFiles(state);
    waitExitKey(c);
}

void finishBreak(RunState& state) {
    closeAllFiles(state);
    waitExitKey(state.console);
}

void waitExitKey(Console& console) {
    if (!console.port->interactive()) return;
    emptyLine(console);
    writeText(console, kExitKeyPrompt);
    console.port->pauseBriefly();
    forgetTypedKeys(console);
    waitForExitKey(console);
    emptyLine(console);
}

}  // namespace keldran
