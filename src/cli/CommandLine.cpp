/*
 * Takes a command line from its raw arguments to an exit status. Wildcards are expanded first; the
 * first word then picks a command's row or the line without a command, and that row's parser turns
 * the scanned options into a run. A UsageError from parsing or from the run ends as one message
 * with a hint and status 2.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"
#include "cli/Messages.h"
#include "cli/OptionScanner.h"
#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "dataset/DataSetNames.h"
#include "ground/Failure.h"
#include "platform/HostArguments.h"
#include "platform/HostFiles.h"
#include "platform/HostOutput.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

constexpr int kUsageError = 2;
constexpr size_t kMostEditsOfATypo = 2;

// Letters inserted, removed or replaced to turn one word into the other.
size_t editDistance(std::string_view a, std::string_view b) {
    // One row of the distance table is enough: after round i, row[j] is the distance from the
    // first i letters of `a` to the first j of `b`. `diagonal` keeps the previous round's value at
    // j - 1, which row[j - 1] no longer holds. "plt" against "plot" gives 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A data set can be named by a word that is no file itself, so the header path made from it is
// tried too. A word that nameDataSet refuses counts as no file.
bool namesAFile(const std::string& word) {
    if (factsOf(word).exists) return true;
    try {
        return factsOf(nameDataSet(word, {}, true).headerPath).exists;
    } catch (const Failure&) {
        return false;
    }
}

// A first word that is no command and no file but near a command's name is
// a typo of it: nothing is run for it.
void refuseMistypedCommand(const std::string& word) {
    if (word.empty() || word[0] == '-') return;
    const Command* nearest = nullptr;
    // Starting one above the limit means a command 3 or more edits away is not taken as near. The
    // strict comparison keeps the earlier row on a tie.
    size_t fewest = kMostEditsOfATypo + 1;
    for (const Command& command : commands()) {
        const size_t edits = editDistance(word, command.name);
        if (edits < fewest) {
            fewest = edits;
            nearest = &command;
        }
    }
    if (!nearest || namesAFile(word)) return;
    throw UsageError{"unknown command '" + word + "' (did you mean '" + std::string(nearest->name) +
                     "'?)"};
}

int runArguments(std::vector<std::string> arguments) {
    std::vector<std::string> unmatched;
    arguments = expandWildcards(arguments, unmatched);
    const Command* named = arguments.empty() ? nullptr : commandNamed(arguments[0]);
    const Command& command = named ? *named : lineWithoutCommand();
    const std::string helpHint = named && named->name != "help"
                                     ? "keldran " + arguments[0] + " --help"
                                     : std::string("keldran --help");
    try {
        // Thrown inside the try, though the expansion ran before it, so that it is reported like
        // other usage errors.
        if (!unmatched.empty()) throw UsageError{"no file matches " + unmatched.front()};
        if (!named) arguments = namesOfDrop(arguments);
        const std::span<const std::string> rest =
            named ? std::span<const std::string>(arguments).subspan(1)
                  : std::span<const std::string>(arguments);
        // Runs before the scan, so a mistyped command is reported ahead of options that the line
        // without a command does not know.
        if (!named && !arguments.empty()) refuseMistypedCommand(arguments[0]);
        const CommandRun run = command.parse(scanOptions(rest, command.options));
        return run ? run() : writeHelp(command.usage());
    } catch (const UsageError& error) {
        writeStandardError("keldran: " + printableName(error.reason) + "\nTry '" + helpHint +
                           "' for more information.\n");
        return kUsageError;
    }
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    const int status = runArguments(commandArguments(argc, argv));
    holdConsoleWindow();
    return status;
}

}  // namespace keldran
