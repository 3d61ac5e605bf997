#include "dialogue/RunProgram.h"

#include <functional>

#include "dialogue/ConversionScreen.h"
#include "dialogue/DataSetChoice.h"
#include "dialogue/FailureReport.h"
#include "dialogue/OutputKindMenu.h"
#include "dialogue/ReportScreen.h"
#include "dialogue/RunState.h"
#include "dialogue/Screens.h"
#include "ground/Failure.h"
#include "terminal/RealTerminal.h"

namespace keldran {

namespace {

void showStartScreen(RunState& s) {
    Console& c = s.console;
    clearScreen(c);
    showBanner(c);
    for (int i = 0; i < 5; ++i) lineEnd(c);
    waitAnyKey(c);
    setColor(c, 7);
}

void confirmDataSet(RunState& s) {
    Console& c = s.console;
    for (int i = 0; i < 3; ++i) lineEnd(c);
    setColor(c, 5);
    writeText(c, " The above listed file is that you want to convert to ASCII ?");
    setColor(c, 7);
    s.confirmAnswer = askYesNo(c);
    lineEnd(c);
}

// After the not-found ending nothing was converted: the rows of the
// completion line and of the output name stay empty instead of claiming success.
void showFinalScreen(RunState& s, bool converted) {
    Console& c = s.console;
    setColor(c, 2);
    lineEnd(c);
    lineEnd(c);
    lineEnd(c);
    writeLine(c, converted ? "               All converts were completed !!" : "");
    for (int i = 0; i < 3; ++i) lineEnd(c);
    setColor(c, 7);
    if (converted) {
        writeText(c, "  ======= Your ASCII file =======  ");
        writeLine(c, s.outputFileName);
    } else {
        lineEnd(c);
    }
    lineEnd(c);
    setColor(c, 7);
    writeLine(c, "          Have a good luck !    See you again !");
    for (int i = 0; i < 3; ++i) lineEnd(c);
    waitAnyKey(c);
    clearScreen(c);
}

void showNotFoundEnding(RunState& s) {
    Console& c = s.console;
    setColor(c, 4);
    lineEnd(c);
    writeLine(c, "  Sorry! Files cannot be found!");
    lineEnd(c);
    setColor(c, 7);
    showFinalScreen(s, false);
}

void runSteps(RunState& s) {
    showStartScreen(s);
    keyCheckPoint(s.console);
    s.confirmAnswer = "N";
    while (s.confirmAnswer != "Y") {
        chooseDataSet(s);
        readHeader(s, s.headerFileName);
        showParameterReport(s.console, s.header);
        confirmDataSet(s);
    }
    s.layout = chooseOutputKind(s.console);
    openConversionFiles(s);
    writeOutputFile(s);
    closeAllFiles(s);
    showFinalScreen(s, true);
}

// Exit statuses of the endings, for scripts that pipe keys into the dialogue.
constexpr int kNormalEnd = 0;
constexpr int kFailedEnd = 1;   // the not-found ending and the failure report
constexpr int kBreakEnd = 130;  // *Break*: the interrupt key or the end of piped input

// Closing after SIGTERM or SIGHUP: write out what is buffered, ignore failures.
int endByTermination(RunState& s, const Terminated& t) {
    try {
        closeAllFiles(s);
    } catch (...) {
    }
    s.endingSignal = t.signalNumber;
    return 128 + t.signalNumber;
}

// Runs one ending, which gives `status`. An ending can itself meet the
// interrupt key or a failure (a disk still full while files are closed); each
// leads to at most one more ending, so the run always reaches its exit.
int runEnding(RunState& s, const std::function<void()>& ending, int status, int depth) {
    try {
        ending();
        return status;
    } catch (const Terminated& t) {
        return endByTermination(s, t);
    } catch (const Interrupted&) {
        if (depth >= 2) return kBreakEnd;
        return runEnding(
            s, [&] { finishBreak(s); }, kBreakEnd, depth + 1);
    } catch (const Failure& f) {
        if (depth >= 2) return kFailedEnd;
        Failure copy = f;
        return runEnding(
            s, [&s, copy] { showFailureReport(s, copy); }, kFailedEnd, depth + 1);
    }
}

int runToAnEnding(RunState& s) {
    try {
        runSteps(s);
        return kNormalEnd;
    } catch (const Terminated& t) {
        return endByTermination(s, t);
    } catch (const Interrupted&) {
        return runEnding(
            s, [&] { finishBreak(s); }, kBreakEnd, 1);
    } catch (const Failure& f) {
        if (s.trapArmed) {
            s.trapArmed = false;
            return runEnding(
                s, [&] { showNotFoundEnding(s); }, kFailedEnd, 1);
        }
        Failure copy = f;
        return runEnding(
            s, [&s, copy] { showFailureReport(s, copy); }, kFailedEnd, 1);
    }
}

}  // namespace

int runProgram(RunState& s) {
    const int status = runToAnEnding(s);
    // An ending cut short by a third event has not closed the files: no
    // temporary may outlive the run.
    try {
        closeAllFiles(s);
    } catch (...) {
    }
    return status;
}

std::string windowTooSmallText(int columns, int rows) {
    return "KELDRAN needs a window of at least 80 x 25 (now " + std::to_string(columns) + " x " +
           std::to_string(rows) + ")";
}

int runDialogue() {
    int status;
    int endingSignal;
    {
        TerminalSetup setup = setupFromEnvironment();
        setup.tooSmallText = windowTooSmallText;
        auto port = openTerminal(setup);
        RunState state;
        state.console.port = port.get();
        status = runProgram(state);
        endingSignal = state.endingSignal;
        port->present(state.console.screen);
    }
    // Ended by a terminating signal: the terminal is back; die of the signal.
    if (endingSignal != 0) dieOfSignal(endingSignal);
    return status;
}

}  // namespace keldran
