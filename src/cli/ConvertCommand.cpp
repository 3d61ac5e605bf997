#include "cli/ConvertCommand.h"

#include <optional>

#include "cli/DataSetNames.h"
#include "cli/DataSetOutput.h"
#include "cli/DataSetRunner.h"
#include "dataset/HeaderFile.h"
#include "ground/Failure.h"

namespace keldran {

namespace {

// The files of every data set, named once before any is converted; none
// for an argument that names no data set (it fails again in its turn).
std::vector<std::optional<DataSetFiles>> nameEveryDataSet(const ConvertOptions& options) {
    std::vector<std::optional<DataSetFiles>> named;
    for (const std::string& argument : options.dataSets) {
        try {
            named.push_back(
                nameDataSet(argument, options.outputDirectory, options.toStandardOutput));
        } catch (const Failure&) {
            named.emplace_back();
        }
    }
    return named;
}

// Two data sets of one run that would write the same file: a later one fails
// when an earlier one wrote it, rather than silently replace what it wrote.
std::vector<std::vector<size_t>> earlierWritersOfTheSameFile(
    const std::vector<std::optional<DataSetFiles>>& named) {
    std::vector<std::vector<size_t>> earlier(named.size());
    for (size_t i = 0; i < named.size(); ++i) {
        if (!named[i] || named[i]->outputPath.empty()) continue;
        for (size_t j = 0; j < i; ++j)
            if (named[j] && named[j]->outputPath == named[i]->outputPath) earlier[i].push_back(j);
    }
    return earlier;
}

DataSetOutcome convertOne(const std::string& argument, const ConvertOptions& options,
                          const std::optional<DataSetFiles>& named,
                          const std::vector<size_t>& earlierWriters, RunProgress& run) {
    const DataSetFiles files =
        named ? *named : nameDataSet(argument, options.outputDirectory, options.toStandardOutput);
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
    const std::vector<std::optional<DataSetFiles>> named = nameEveryDataSet(options);
    const std::vector<std::vector<size_t>> earlierWriters = earlierWritersOfTheSameFile(named);
    RunnerOptions runner;
    runner.workers = options.workers;
    runner.quiet = options.quiet || options.toStandardOutput;
    return runEachDataSet(
        options.dataSets, runner, [&](const std::string& argument, size_t index, RunProgress& run) {
            return convertOne(argument, options, named[index], earlierWriters[index], run);
        });
}

}  // namespace keldran
