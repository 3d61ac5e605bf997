/*
 * Writes the messages of a batch run to standard error and keeps a passing progress line from
 * mixing with the lasting ones. The BatchMessages made by startMessages carries the state:
 * progress says whether such a line is wanted at all, progressShown whether one is on the screen
 * now. Errors, warnings and the summary first erase a line that is showing.
 */
#include "batch/BatchMessages.h"

#include "platform/BatchHost.h"

namespace keldran {

namespace {

// Back to column one, then the ANSI sequence that erases to the end of the line. This works
// because the progress line is written without a line end, so the cursor is still on it.
constexpr std::string_view kEraseLine = "\r\x1b[K";

void takeProgressAway(BatchMessages& messages) {
    if (!messages.progressShown) return;
    writeStandardError(kEraseLine);
    messages.progressShown = false;
}

void tellLine(BatchMessages& messages, std::string_view prefix, std::string_view text) {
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
    // 80 columns leave room for 79 characters; a width of 1 or less still leaves room for one.
    const size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 1;
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // before a lead byte and never inside a sequence.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters > room) return text.substr(0, i);
    }
    return text;
}

std::string reasonOf(int number) {
    switch (number) {
        case 6:
            return "overflow";
        case 52:
            return "bad file name";
        case 53:
            return "file not found";
        case 61:
            return "disk full";
        case 67:
            return "too many files open";
        case 70:
            return "permission denied or read-only";
        case 72:
            return "disk media error";
        case 76:
            return "path not found";
        default:
            return "file access error (failure " + std::to_string(number) + ")";
    }
}

}  // namespace

BatchMessages startMessages(int dataSetCount, bool quiet) {
    BatchMessages messages;
    messages.total = dataSetCount;
    // Off a terminal the erase sequences would land in a log file or pipe, and a single data set
    // needs no counter.
    messages.progress = !quiet && dataSetCount > 1 && standardErrorIsTerminal();
    if (messages.progress) messages.columns = standardErrorColumns();
    return messages;
}

void showProgress(BatchMessages& messages, int number, std::string_view name) {
    if (!messages.progress) return;
    std::string line = "[" + std::to_string(number) + "/" + std::to_string(messages.total) + "] " +
                       printableName(name);
    writeStandardError(std::string(kEraseLine) + fitted(line, messages.columns));
    messages.progressShown = true;
}

void tellError(BatchMessages& messages, std::string_view text) {
    tellLine(messages, "", text);
}

void tellWarning(BatchMessages& messages, std::string_view text) {
    tellLine(messages, "warning: ", text);
}

void finishMessages(BatchMessages& messages, int converted, int failed) {
    takeProgressAway(messages);
    // The summary follows the same condition as the progress line: none for one data set, in quiet
    // mode or with standard error redirected.
    if (!messages.progress) return;
    writeStandardError("keldran: " + std::to_string(converted + failed) +
                       " data sets: " + std::to_string(converted) + " converted, " +
                       std::to_string(failed) + " failed\n");
}

std::string failureText(const Failure& failure, std::string_view fileName) {
    // A detail is returned as it stands, without the file name in front. Only the numbered reason
    // gets it: 53 for "a.dm" gives "a.dm: file not found".
    if (!failure.detail.empty()) return failure.detail;
    return std::string(fileName) + ": " + reasonOf(failure.number);
}

}  // namespace keldran
