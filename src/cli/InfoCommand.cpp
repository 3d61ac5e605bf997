/*
 * Prints each data set's parameter report, or with --json its metadata on one line, to standard
 * output. parseInfo returns a closure that calls runInfo, which names the inputs and then handles
 * them one after the other on the calling thread. A Failure in one data set is told and the next
 * is still tried; the exit status is 1 if any failed.
 */
#include "cli/InfoCommand.h"

#include "cli/DataSetMetadata.h"
#include "cli/Messages.h"
#include "cli/OptionValues.h"
#include "cli/OutputClaims.h"
#include "cli/UsageError.h"
#include "dataset/DataSetNames.h"
#include "dataset/HeaderFile.h"
#include "dataset/ParameterReport.h"
#include "export/ExportMetadata.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/HostOutput.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

enum OptionId : int { kJson, kHelp };

constexpr KnownOption kOptions[] = {{kJson, 0, "json", false}, {kHelp, 'h', "help", false}};

// Titles as `head` writes them: a blank line before each but the first.
struct Titles {
    // Set by runInfo when there is more than one data set; a single report has no title.
    bool shown = false;
    bool first = true;
};

std::string titleOf(const std::string& headerPath, Titles& titles) {
    if (!titles.shown) return {};
    std::string title =
        (titles.first ? "==> " : "\n==> ") + printableName(shownPath(headerPath)) + " <==\n";
    // Cleared only once a title is made: if the first data set's header cannot be read, the second
    // one's title still starts without a blank line.
    titles.first = false;
    return title;
}

// Writes one data set's report; false when the data set counts as failed.
bool reportOne(const DataSetFiles& files, Titles& titles, CommandMessages& messages) {
    const MeasurementHeader header = readHeaderFile(files.headerPath);
    const ReportCapture capture = captureParameterReport(header);
    std::string text = titleOf(files.headerPath, titles);
    text += reportText(capture);
    // A failed write is raised, so runInfo tells it under the argument's name like a failure to
    // read.
    if (const int err = writeStandardOutput(text).error(); err != 0)
        raiseFailure(failureNumberForHostError(err), standardOutputFailure(err));
    // A report that stops part way has its text so far written above, and only then the error is
    // told.
    if (!capture.failure) return true;
    const Failure& stop = *capture.failure;
    tellError(messages, "the parameter report of " + shownPath(files.headerPath) + " stops: " +
                            (stop.detail.empty() ? failureText(stop, shownPath(files.headerPath))
                                                 : stop.detail));
    return false;
}

// One data set's metadata on one line.
void metadataOne(const DataSetFiles& files) {
    // Passes no output path to metadataOf, as nothing is exported here.
    const ReadDataSet set = readDataSetHeader(files);
    if (const int err = writeStandardOutput(metadataLine(metadataOf(set, std::nullopt))).error();
        err != 0)
        raiseFailure(failureNumberForHostError(err), standardOutputFailure(err));
}

}  // namespace

int runInfo(const std::vector<std::string>& dataSets, bool json) {
    // Quiet, with a total of 0: the messages serve only to tell errors.
    CommandMessages messages = startMessages(0, true);
    Titles titles;
    titles.shown = dataSets.size() > 1;
    bool anyFailed = false;
    // Stands outside the try below, so a failure here ends the command instead of counting against
    // one data set.
    const NamedDataSets named = nameEveryInput(dataSets);
    for (size_t i = 0; i < dataSets.size(); ++i) {
        const std::string& argument = dataSets[i];
        try {
            const DataSetFiles files = inputFilesOf(named, i, argument);
            if (json)
                metadataOne(files);
            else if (!reportOne(files, titles, messages))
                anyFailed = true;
        } catch (const Failure& failure) {
            tellError(messages, failureText(failure, argument));
            anyFailed = true;
        }
    }
    return anyFailed ? 1 : 0;
}

std::span<const KnownOption> infoOptions() {
    return kOptions;
}

CommandRun parseInfo(const ScannedLine& line) {
    bool json = false;
    bool help = false;
    for (const ScannedOption& option : line.options) {
        if (option.id == kScanError) throw UsageError{option.value};
        json = json || option.id == kJson;
        help = help || option.id == kHelp;
    }
    // Comes before the operands are looked at, so --help does not depend on them.
    if (help) return {};
    // The operands are checked now, while parsing, and the closure keeps its own copy of them.
    return [json, dataSets = dataSetOperands(line.operands)] {
        prepareCommandSignals();
        return runInfo(dataSets, json);
    };
}

}  // namespace keldran
