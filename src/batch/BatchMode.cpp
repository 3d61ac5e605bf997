/*
 * Runs the program from its command line and turns the outcome into an exit status. runBatch
 * parses the options, then prints a fixed text, reports on the headers or converts. The data sets
 * are handled one after another, and a Failure in one is told and remembered while the next still
 * gets its turn. A conversion carries two things from one data set to the next: the messages with
 * their progress line, and the list of files already written.
 */
#include "batch/BatchMode.h"

#include <exception>
#include <vector>

#include "batch/BatchDataSet.h"
#include "batch/BatchMessages.h"
#include "batch/BatchOptions.h"
#include "batch/DataSetNames.h"
#include "batch/ReportText.h"
#include "flow/Failure.h"
#include "platform/BatchHost.h"
#include "platform/HostFiles.h"

namespace keldran {

namespace {

constexpr int kAllDone = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;
constexpr int kAlreadyWritten = 58;  // "file already exists"

// Two data sets of one run that would write the same file: the later one
// fails rather than silently replace what the earlier one wrote.
void checkNotWrittenBefore(const std::string& outputPath, const std::vector<FileFacts>& written) {
    // Device and inode are compared instead of paths, so the same file is recognised under another
    // spelling or through a link. A file that was there before this run is not in the list and may
    // be replaced.
    const FileFacts target = factsOf(outputPath);
    if (!target.exists) return;
    for (const FileFacts& earlier : written)
        if (earlier.device == target.device && earlier.inode == target.inode)
            raiseFailure(kAlreadyWritten, "output file " + outputPath +
                                              " was already written for an earlier data set");
}

void convertOne(const std::string& argument, const BatchOptions& options, BatchMessages& messages,
                std::vector<FileFacts>& written) {
    const DataSetFiles files =
        nameDataSet(argument, options.outputDirectory, options.toStandardOutput);
    const MeasurementHeader header = readBatchHeader(files.headerPath);
    // Has to come before the conversion, which would already have replaced the earlier output.
    if (!files.outputPath.empty()) checkNotWrittenBefore(files.outputPath, written);
    const std::vector<std::string> warnings = shortChannelWarnings(files, header);
    convertToOutput(files, header, options.layout);
    // Told only once the conversion has succeeded; a data set that fails gives its error line
    // alone.
    for (const std::string& warning : warnings) tellWarning(messages, warning);
    // Taken after the conversion because the output is a temporary file renamed into place: facts
    // read earlier would describe the file that was replaced. An empty path means standard output,
    // which has nothing to compare.
    if (!files.outputPath.empty()) written.push_back(factsOf(files.outputPath));
}

int convertAll(const BatchOptions& options) {
    const int total = static_cast<int>(options.dataSets.size());
    BatchMessages messages = startMessages(total, options.quiet || options.toStandardOutput);
    std::vector<FileFacts> written;
    int converted = 0;
    int failed = 0;
    for (int i = 0; i < total; ++i) {
        const std::string& argument = options.dataSets[static_cast<size_t>(i)];
        showProgress(messages, i + 1, argument);
        try {
            convertOne(argument, options, messages, written);
            ++converted;
        } catch (const Failure& failure) {
            tellError(messages, failureText(failure, argument));
            ++failed;
        } catch (const std::exception& e) {
            // Other exceptions, such as running out of memory, also cost only this data set. Their
            // text names no file, so the argument is put in front.
            tellError(messages, argument + ": " + e.what());
            ++failed;
        }
    }
    finishMessages(messages, converted, failed);
    return failed == 0 ? kAllDone : kSomeFailed;
}

// Writes one data set's report; false when the data set counts as failed.
bool reportOne(const std::string& argument, bool withTitle, BatchMessages& messages) {
    // A report writes no file, so the names are made as for standard output and only headerPath is
    // used.
    const DataSetFiles files = nameDataSet(argument, {}, true);
    const MeasurementHeader header = readBatchHeader(files.headerPath);
    const ReportCapture capture = captureParameterReport(header);
    std::string text = withTitle ? "==> " + printableName(files.headerPath) + " <==\n" : "";
    text += reportText(capture);
    // Written before the captured failure is looked at, so the lines up to the point where the
    // report stopped still reach the reader. A failed write is raised and told by reportAll.
    if (int err = writeStandardOutput(text); err != 0)
        raiseFailure(failureNumberFor(err), "cannot write standard output: " + hostErrorText(err));
    if (!capture.failure) return true;
    const Failure& stop = *capture.failure;
    tellError(messages,
              "the parameter report of " + files.headerPath + " stops: " +
                  (stop.detail.empty() ? failureText(stop, files.headerPath) : stop.detail));
    // Returned, not raised: the error has been told above, and reportAll would tell a raised one
    // again.
    return false;
}

int reportAll(const BatchOptions& options) {
    // Zero data sets and quiet leave the progress line off; the object serves tellError alone.
    BatchMessages messages = startMessages(0, true);
    const bool withTitles = options.dataSets.size() > 1;
    bool anyFailed = false;
    for (const std::string& argument : options.dataSets) {
        try {
            if (!reportOne(argument, withTitles, messages)) anyFailed = true;
        } catch (const Failure& failure) {
            tellError(messages, failureText(failure, argument));
            anyFailed = true;
        }
    }
    return anyFailed ? kSomeFailed : kAllDone;
}

}  // namespace

int runBatch(int argc, char** argv) {
    BatchOptions options;
    std::string error;
    if (!parseBatchOptions(argc, argv, options, error)) {
        writeStandardError("keldran: " + printableName(error) +
                           "\nTry 'keldran --help' for more information.\n");
        return kUsageError;
    }
    switch (options.command) {
        case BatchCommand::help:
            // Text that cannot be written, for instance to a full disk, gives status 1.
            return writeStandardOutput(usageText()) == 0 ? kAllDone : kSomeFailed;
        case BatchCommand::version:
            return writeStandardOutput(versionText()) == 0 ? kAllDone : kSomeFailed;
        case BatchCommand::info:
            prepareBatchSignals();
            return reportAll(options);
        case BatchCommand::convert:
            break;
    }
    // Done before the first temporary file exists, so a signal in the middle of a conversion finds
    // the handlers that remove it.
    prepareBatchSignals();
    return convertAll(options);
}

}  // namespace keldran
