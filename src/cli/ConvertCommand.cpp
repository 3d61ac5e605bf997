#include "cli/ConvertCommand.h"

#include "cli/DataSetNames.h"
#include "cli/DataSetOutput.h"
#include "cli/DataSetRunner.h"
#include "dataset/HeaderFile.h"
#include "ground/Failure.h"

namespace keldran {

namespace {

// Two data sets of one run that would write the same file: a later one fails
// when an earlier one wrote it, rather than silently replace what it wrote.
std::vector<std::vector<size_t>> earlierWritersOfTheSameFile(const ConvertOptions& options) {
    std::vector<std::vector<size_t>> earlier(options.dataSets.size());
    if (options.toStandardOutput) return earlier;
    std::vector<std::string> outputs;
    for (const std::string& argument : options.dataSets) {
        try {
            outputs.push_back(nameDataSet(argument, options.outputDirectory, false).outputPath);
        } catch (const Failure&) {
            outputs.emplace_back();  // fails again, and writes nothing, when its turn comes
        }
    }
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (!outputs[i].empty() && outputs[j] == outputs[i]) earlier[i].push_back(j);
    return earlier;
}

DataSetOutcome convertOne(const std::string& argument, const ConvertOptions& options,
                          const std::vector<size_t>& earlierWriters, RunProgress& run) {
    const DataSetFiles files =
        nameDataSet(argument, options.outputDirectory, options.toStandardOutput);
    const MeasurementHeader header = readHeaderFile(files.headerPath);
    for (size_t earlier : earlierWriters)
        if (run.succeeded(earlier))
            raiseFailure(
                FailureNumber::fileAlreadyExists,
                "output file " + files.outputPath + " was already written for an earlier data set");
    DataSetOutcome outcome;
    outcome.warnings = shortChannelWarnings(files, header);
    convertToOutput(files, header, options.layout);
    return outcome;
}

}  // namespace

int runConvert(const ConvertOptions& options) {
    const std::vector<std::vector<size_t>> earlierWriters = earlierWritersOfTheSameFile(options);
    RunnerOptions runner;
    runner.workers = options.workers;
    runner.quiet = options.quiet || options.toStandardOutput;
    return runEachDataSet(options.dataSets, runner,
                          [&](const std::string& argument, size_t index, RunProgress& run) {
                              return convertOne(argument, options, earlierWriters[index], run);
                          });
}

}  // namespace keldran
