#include "cli/ConvertCommand.h"

#include <exception>

#include "cli/DataSetNames.h"
#include "cli/DataSetOutput.h"
#include "cli/Messages.h"
#include "dataset/HeaderFile.h"
#include "ground/Failure.h"
#include "platform/HostFiles.h"

namespace keldran {

namespace {

// Two data sets of one run that would write the same file: the later one
// fails rather than silently replace what the earlier one wrote.
void checkNotWrittenBefore(const std::string& outputPath, const std::vector<FileFacts>& written) {
    const FileFacts target = factsOf(outputPath);
    if (!target.exists) return;
    for (const FileFacts& earlier : written)
        if (earlier.device == target.device && earlier.inode == target.inode)
            raiseFailure(
                FailureNumber::fileAlreadyExists,
                "output file " + outputPath + " was already written for an earlier data set");
}

void convertOne(const std::string& argument, const ConvertOptions& options,
                CommandMessages& messages, std::vector<FileFacts>& written) {
    const DataSetFiles files =
        nameDataSet(argument, options.outputDirectory, options.toStandardOutput);
    const MeasurementHeader header = readHeaderFile(files.headerPath);
    if (!files.outputPath.empty()) checkNotWrittenBefore(files.outputPath, written);
    const std::vector<std::string> warnings = shortChannelWarnings(files, header);
    convertToOutput(files, header, options.layout);
    for (const std::string& warning : warnings) tellWarning(messages, warning);
    if (!files.outputPath.empty()) written.push_back(factsOf(files.outputPath));
}

}  // namespace

int runConvert(const ConvertOptions& options) {
    const int total = static_cast<int>(options.dataSets.size());
    CommandMessages messages = startMessages(total, options.quiet || options.toStandardOutput);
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
            tellError(messages, argument + ": " + e.what());
            ++failed;
        }
    }
    finishMessages(messages, converted, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace keldran
