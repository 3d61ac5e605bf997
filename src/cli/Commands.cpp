/*
 * Holds the table that ties each command's name to its options, usage text and parser, and finds
 * rows by name. The help command looks its topic up in the same table, so a new row is reachable
 * through `keldran help NAME` without further code.
 */
#include "cli/Commands.h"

#include "cli/AnalyzeCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/ExportCommand.h"
#include "cli/InfoCommand.h"
#include "cli/PlotCommand.h"
#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "cli/ViewCommand.h"

namespace keldran {

namespace {

enum HelpOptionId : int { kHelp };

constexpr KnownOption kHelpOptions[] = {{kHelp, 'h', "help", false}};

// `keldran help [COMMAND]`.
CommandRun parseHelp(const ScannedLine& line) {
    // Options count in the order typed: a scan error before --help throws, one after it is not
    // reached.
    for (const ScannedOption& option : line.options) {
        if (option.id == kScanError) throw UsageError{option.value};
        if (option.id == kHelp) return {};
    }
    if (line.operands.size() > 1) throw UsageError{"help takes one command name"};
    if (line.operands.empty()) return [] { return writeHelp(usageText()); };
    const Command* topic = commandNamed(line.operands[0]);
    if (!topic) throw UsageError{"no command named '" + line.operands[0] + "'"};
    // The closure may keep the bare pointer because the row lives in a static table.
    return [topic] { return writeHelp(topic->usage()); };
}

}  // namespace

std::span<const Command> commands() {
    // Static, so the span returned here and the pointers from commandNamed stay valid until the
    // program ends.
    static const Command kCommands[] = {
        {"convert", "each data set into NAME.TMA (as without a command)", convertOptions(),
         convertUsage, parseConvert},
        {"info", "the parameter report of each data set (--json: its metadata)", infoOptions(),
         infoUsage, parseInfo},
        {"export", "each data set as CSV or XLSX, with its metadata as JSON", exportOptions(),
         exportUsage, parseExport},
        {"analyze", "the expansion coefficient and glass transition of each data set",
         analyzeOptions(), analyzeUsage, parseAnalyze},
        {"plot", "the curves as a picture or in the terminal", plotOptions(), plotUsage, parsePlot},
        {"view", "the archive and its curves in a browser", viewOptions(), viewUsage, parseView},
        {"help", "the help of a command: keldran help COMMAND", kHelpOptions, helpUsage, parseHelp},
    };
    return kCommands;
}

const Command* commandNamed(std::string_view name) {
    for (const Command& command : commands())
        if (command.name == name) return &command;
    return nullptr;
}

const Command& lineWithoutCommand() {
    // Kept out of commands(), so neither commandNamed nor the search for a mistyped command comes
    // upon it. It shares parseConvert with the convert row and differs in its options and usage.
    static const Command kLine{"", "", optionsWithoutCommand(), usageText, parseConvert};
    return kLine;
}

}  // namespace keldran
