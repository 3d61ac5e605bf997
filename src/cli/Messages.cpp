/*
 * Writes a command's messages to standard error, with at most one rewritable progress line among
 * them. startMessages decides once whether progress is kept. showProgress leaves its line without
 * a newline and marks it as shown, and the next error, warning or final summary erases it first,
 * so message text never lands behind it. That state lives in the CommandMessages object the caller
 * passes to each call.
 */
#include "cli/Messages.h"

#include "ground/Messages.h"
#include "platform/HostOutput.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

// Carriage return to the first column, then the terminal sequence that clears to the end of the
// line.
constexpr std::string_view kEraseLine = "\r\x1b[K";

void takeProgressAway(CommandMessages& messages) {
    if (!messages.progressShown) return;
    writeStandardError(kEraseLine);
    messages.progressShown = false;
}

void tellLine(CommandMessages& messages, std::string_view prefix, std::string_view text) {
    takeProgressAway(messages);
    std::string line = "keldran: ";
    line += prefix;
    line += printableName(text);
    line += '\n';
    writeStandardError(line);
}

// At most `columns` - 1 characters, so the terminal never wraps the line; a
// UTF-8 sequence counts as one column, which is the common case.
std::string fitted(const std::string& text, int columns) {
    // With 80 columns, 79 characters fit; a width of 1 or less still leaves room for one.
    const size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 1;
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. They are not counted, so the cut
        // falls in front of a whole character and never inside one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters > room) return text.substr(0, i);
    }
    return text;
}

}  // namespace

CommandMessages startMessages(int dataSetCount, bool quiet) {
    CommandMessages messages;
    messages.total = dataSetCount;
    messages.progress = !quiet && dataSetCount > 1 && standardErrorIsTerminal();
    if (messages.progress) messages.columns = standardErrorColumns();
    return messages;
}

void showProgress(CommandMessages& messages, int number, std::string_view name) {
    if (!messages.progress) return;
    std::string line = "[" + std::to_string(number) + "/" + std::to_string(messages.total) + "] " +
                       printableName(name);
    writeStandardError(std::string(kEraseLine) + fitted(line, messages.columns));
    messages.progressShown = true;
}

void tellError(CommandMessages& messages, std::string_view text) {
    tellLine(messages, "", text);
}

void tellWarning(CommandMessages& messages, std::string_view text) {
    tellLine(messages, "warning: ", text);
}

// With 3 done and 1 failed, the summary reads "keldran: 4 data sets: 3 converted, 1 failed".
void finishMessages(CommandMessages& messages, int done, int failed, std::string_view doneWord) {
    takeProgressAway(messages);
    if (!messages.progress) return;
    writeStandardError("keldran: " + std::to_string(done + failed) +
                       " data sets: " + std::to_string(done) + " " + std::string(doneWord) + ", " +
                       std::to_string(failed) + " failed\n");
}

std::string standardOutputFailure(int err) {
    return "cannot write standard output: " + hostErrorText(err);
}

std::string failureText(const Failure& failure, std::string_view fileName) {
    if (!failure.detail.empty()) return failure.detail;
    return std::string(fileName) + ": " + failureReason(failure.number);
}

}  // namespace keldran
