#include "cli/ConvertCommand.h"

#include <optional>

#include "cli/DataSetOutput.h"
#include "cli/DataSetRunner.h"
#include "cli/OutputClaims.h"
#include "dataset/DataSetNames.h"
#include "dataset/HeaderFile.h"
#include "ground/Failure.h"

namespace keldran {

namespace {

DataSetOutcome convertOne(const std::string& argument, size_t index, const ConvertOptions& options,
                          const NamedDataSets& named, RunProgress& run) {
    const DataSetFiles files =
        filesOf(named, index, argument, options.outputDirectory, options.toStandardOutput, ".TMA");
    const MeasurementHeader header = readHeaderFile(files.headerPath);
    refuseWhenWrittenBefore(named, index, files, run);
    DataSetOutcome outcome;
    // The conversion opens the channel files; their sizes come from it.
    warnOfUnknownMode(outcome.warnings, files, header);
    for (std::string& warning :
         shortChannelWarnings(files, header, convertToOutput(files, header, options.layout)))
        outcome.warnings.push_back(std::move(warning));
    return outcome;
}

}  // namespace

int runConvert(const ConvertOptions& options) {
    const NamedDataSets named = nameEveryDataSet(options.dataSets, options.outputDirectory,
                                                 options.toStandardOutput, ".TMA");
    RunnerOptions runner;
    runner.workers = options.workers;
    runner.quiet = options.quiet || options.toStandardOutput;
    return runEachDataSet(options.dataSets, runner,
                          [&](const std::string& argument, size_t index, RunProgress& run) {
                              return convertOne(argument, index, options, named, run);
                          });
}

}  // namespace keldran
