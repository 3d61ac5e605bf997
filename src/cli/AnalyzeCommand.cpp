#include "cli/AnalyzeCommand.h"

#include <vector>

#include "analysis/AnalysisReport.h"
#include "cli/DataSetOutput.h"
#include "cli/DataSetRunner.h"
#include "cli/OptionScanner.h"
#include "cli/OptionValues.h"
#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "codepage/FieldText.h"
#include "dataset/DataSetNames.h"
#include "dataset/HeaderFile.h"
#include "dataset/SampleSet.h"
#include "platform/HostOutput.h"

namespace keldran {

namespace {

enum OptionId : int { kCte, kTg, kRange, kLength, kJson, kJobs, kHelp };

constexpr KnownOption kOptions[] = {
    {kCte, 0, "cte", true},       {kTg, 0, "tg", true},      {kRange, 0, "range", true},
    {kLength, 0, "length", true}, {kJson, 0, "json", false}, {kJobs, 'j', "jobs", true},
    {kHelp, 'h', "help", false},
};

struct AnalyzeOptions {
    analysis::AnalysisRequest request;
    bool json = false;
    int workers = 1;
    std::vector<std::string> dataSets;
};

std::optional<AnalyzeOptions> readOptions(std::span<const std::string> arguments) {
    const ScannedLine line = scanOptions(arguments, kOptions);
    analysis::AnalysisOptionTexts texts;
    AnalyzeOptions options;
    bool help = false;
    for (const ScannedOption& option : line.options) {
        switch (option.id) {
            case kScanError:
                throw UsageError{option.value};
            case kCte:
                texts.cte.push_back(option.value);
                break;
            case kTg:
                texts.tg = option.value;
                break;
            case kRange:
                texts.range = option.value;
                break;
            case kLength:
                texts.length = option.value;
                break;
            case kJson:
                options.json = true;
                break;
            case kJobs:
                options.workers = workersOption(option.value);
                break;
            case kHelp:
                help = true;
                break;
        }
    }
    if (help) return std::nullopt;
    analysis::Parsed<analysis::AnalysisRequest> request = analysis::parseRequest(texts);
    if (!request) throw UsageError{request.error};
    options.request = std::move(*request.value);
    options.dataSets = dataSetOperands(line.operands);
    return options;
}

DataSetOutcome analyzeOne(const std::string& argument, const AnalyzeOptions& options,
                          bool separateBlocks) {
    const DataSetFiles files = nameDataSet(argument, {}, true);
    const MeasurementHeader header = readHeaderFile(files.headerPath);
    // A fit over samples a short file lacks would fit made-up zeros.
    const SampleSet samples =
        readSampleSet(header, files.channel0Path, files.channel1Path, SampleExtent::presentInBoth);
    const std::string sampleName = fieldTextToUtf8(header.SampleName);
    const analysis::DataSetAnalysis result = analysis::analyseDataSet(
        {files.headerPath, sampleName, samples.points,
         analysis::initialLengthUm(options.request, header.TMAinitialLength)},
        options.request);
    DataSetOutcome outcome;
    outcome.warnings = shortChannelWarnings(files, header, samples.sizes, MissingRecords::leftOut);
    outcome.failed = !analysis::everythingComputed(result);
    outcome.standardOutput =
        options.json ? analysis::analysisJsonLine(result) : analysis::analysisText(result);
    if (separateBlocks && !options.json) outcome.standardOutput += "\n";
    return outcome;
}

}  // namespace

int runAnalyzeCommand(std::span<const std::string> arguments) {
    const std::optional<AnalyzeOptions> options = readOptions(arguments);
    if (!options) return writeStandardOutput(*commandUsage("analyze")) == 0 ? 0 : 1;
    RunnerOptions runner;
    runner.workers = options->workers;
    runner.quiet = true;
    const bool separate = options->dataSets.size() > 1;
    return runEachDataSet(options->dataSets, runner,
                          [&](const std::string& argument, size_t, RunProgress&) {
                              return analyzeOne(argument, *options, separate);
                          });
}

}  // namespace keldran
