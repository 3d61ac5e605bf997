// Everything a command tells on standard error: one line per message,
// and on a terminal the progress line of a batch, rewritten in place.
#pragma once

#include <string>
#include <string_view>

#include "ground/Failure.h"

namespace keldran {

struct CommandMessages {
    bool progress = false;       // a progress line is kept on the terminal
    bool progressShown = false;  // and stands there now
    int columns = 80;
    int total = 0;
};

// Progress only on a terminal, for more than one data set, and not with -q.
CommandMessages startMessages(int dataSetCount, bool quiet);

// "[3/10] NAME" in place of the last progress line.
void showProgress(CommandMessages& messages, int number, std::string_view name);
void tellError(CommandMessages& messages, std::string_view text);
void tellWarning(CommandMessages& messages, std::string_view text);
// Takes the progress line away and, where it was kept, writes the summary.
void finishMessages(CommandMessages& messages, int done, int failed,
                    std::string_view doneWord = "converted");

// The reason of a failure in English, naming the file: its detail when the
// step that raised it gave one, else the reason the number stands for.
std::string failureText(const Failure& failure, std::string_view fileName);

// "cannot write standard output: disk full" for the host's error.
std::string standardOutputFailure(int err);

}  // namespace keldran
