#include <functional>

#include "convert/Conversion.h"
#include "flow/Failure.h"
#include "flow/FailureReport.h"
#include "flow/RunState.h"
#include "header/HeaderReader.h"
#include "location/DataSetChoice.h"

namespace keldran {

namespace {

void showStartScreen(RunState& s) {
    Console& c = s.console;
    clearScreen(c);
    showBanner(c);
    for (int i = 0; i < 5; ++i) emptyLine(c);
    waitAnyKey(c);
    setColor(c, 7);
}

void confirmDataSet(RunState& s) {
    Console& c = s.console;
    for (int i = 0; i < 3; ++i) emptyLine(c);
    setColor(c, 5);
    writeText(c, " The above listed file is that you want to convert to ASCII ?");
    setColor(c, 7);
    s.confirmAnswer = askYesNo(c);
    emptyLine(c);
}

// After the not-found ending nothing was converted: the rows of the
// completion line and of the output name stay empty instead of claiming success.
void showFinalScreen(RunState& s, bool converted) {
    Console& c = s.console;
    setColor(c, 2);
    emptyLine(c);
    emptyLine(c);
    emptyLine(c);
    writeLine(c, converted ? "               All converts were completed !!" : "");
    for (int i = 0; i < 3; ++i) emptyLine(c);
    setColor(c, 7);
    if (converted) {
        writeText(c, "  ======= Your ASCII file =======  ");
        writeLine(c, s.outputFileName);
    } else {
        emptyLine(c);
    }
    emptyLine(c);
    setColor(c, 7);
    writeLine(c, "          Have a good luck !    See you again !");
    for (int i = 0; i < 3; ++i) emptyLine(c);
    waitAnyKey(c);
    clearScreen(c);
}

void showNotFoundEnding(RunState& s) {
    Console& c = s.console;
    setColor(c, 4);
    emptyLine(c);
    writeLine(c, "  Sorry! Files cannot be found!");
    emptyLine(c);
    setColor(c, 7);
    showFinalScreen(s, false);
}

void runDialogue(RunState& s) {
    showStartScreen(s);
    keyCheckPoint(s.console);
    s.confirmAnswer = "N";
    while (s.confirmAnswer != "Y") {
        chooseDataSet(s);
        readHeader(s, s.headerFileName);
        showParameterReport(s.console, s.header);
        confirmDataSet(s);
    }
    s.outputKind = chooseOutputKind(s.console);
    openConversionFiles(s);
    if (s.outputKind == 1)
        writeCommaFile(s);
    else
        writeTabFile(s);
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
        runDialogue(s);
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

}  // namespace keldran
