#include "cli/InfoCommand.h"

#include "cli/DataSetMetadata.h"
#include "cli/Messages.h"
#include "cli/ReportText.h"
#include "dataset/DataSetNames.h"
#include "dataset/HeaderFile.h"
#include "export/ExportMetadata.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/HostOutput.h"

namespace keldran {

namespace {

// Writes one data set's report; false when the data set counts as failed.
bool reportOne(const std::string& argument, bool withTitle, CommandMessages& messages) {
    const DataSetFiles files = nameDataSet(argument, {}, true);
    const MeasurementHeader header = readHeaderFile(files.headerPath);
    const ReportCapture capture = captureParameterReport(header);
    std::string text = withTitle ? "==> " + printableName(files.headerPath) + " <==\n" : "";
    text += reportText(capture);
    if (int err = writeStandardOutput(text); err != 0)
        raiseFailure(failureNumberForHostError(err),
                     "cannot write standard output: " + hostErrorText(err));
    if (!capture.failure) return true;
    const Failure& stop = *capture.failure;
    tellError(messages,
              "the parameter report of " + files.headerPath + " stops: " +
                  (stop.detail.empty() ? failureText(stop, files.headerPath) : stop.detail));
    return false;
}

// One data set's metadata on one line.
void metadataOne(const std::string& argument) {
    const ReadDataSet set = readDataSetHeader(argument, {}, true, ".TMA");
    if (int err = writeStandardOutput(metadataLine(metadataOf(set, std::nullopt))); err != 0)
        raiseFailure(failureNumberForHostError(err),
                     "cannot write standard output: " + hostErrorText(err));
}

}  // namespace

int runInfo(const std::vector<std::string>& dataSets, bool json) {
    CommandMessages messages = startMessages(0, true);
    const bool withTitles = dataSets.size() > 1;
    bool anyFailed = false;
    for (const std::string& argument : dataSets) {
        try {
            if (json)
                metadataOne(argument);
            else if (!reportOne(argument, withTitles, messages))
                anyFailed = true;
        } catch (const Failure& failure) {
            tellError(messages, failureText(failure, argument));
            anyFailed = true;
        }
    }
    return anyFailed ? 1 : 0;
}

}  // namespace keldran
