/*
 * Turns a scanned option line into an analysis request, applies it to each named data set and
 * shapes the result as text, a JSON line, a report or a CSV of alpha(T). Option texts are gathered
 * first and parsed together after the loop, so a check across several options sees the whole line.
 * There are two ways in: parseAnalyze returns a closure that sends the data sets through the
 * runner, and analysisJsonLine handles one data set at once. Both go through readOptions and
 * analyzeOne, so a JSON line comes from the same code either way.
 */
#include "cli/AnalyzeCommand.h"

#include <vector>

#include "analysis/AlphaCurve.h"
#include "analysis/AnalysisReport.h"
#include "analysis/StandardReport.h"
#include "cli/AnalysisOfDataSet.h"
#include "cli/DataSetOutput.h"
#include "cli/DataSetRunner.h"
#include "cli/Messages.h"
#include "cli/OptionScanner.h"
#include "cli/OptionValues.h"
#include "cli/OutputClaims.h"
#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "codepage/FieldText.h"
#include "ground/Failure.h"
#include "platform/HostOutput.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

// The scanner hands these ids back in ScannedOption::id. kScanError is told apart from them in the
// same switch, so no id here may equal it.
enum OptionId : int {
    kCte,
    kTg,
    kRange,
    kLength,
    kSegment,
    kSkip,
    kBlank,
    kAlpha,
    kWindow,
    kReference,
    kReport,
    kJson,
    kJobs,
    kHelp
};

constexpr KnownOption kOptions[] = {
    {kCte, 0, "cte", true},         {kTg, 0, "tg", true},
    {kRange, 0, "range", true},     {kLength, 0, "length", true},
    {kSegment, 0, "segment", true}, {kSkip, 0, "skip", true},
    {kBlank, 0, "blank", true},     {kAlpha, 0, "alpha", false},
    {kWindow, 0, "window", true},   {kReference, 0, "reference", true},
    {kReport, 0, "report", false},  {kJson, 0, "json", false},
    {kJobs, 'j', "jobs", true},     {kHelp, 'h', "help", false},
};

enum class Output { text, json, report, alpha };

struct AnalyzeOptions {
    analysis::AnalysisRequest request;
    Output output = Output::text;
    int workers = 1;
    std::vector<std::string> dataSets;
};

// Output::text doubles as "nothing chosen yet". The same choice typed twice passes, a second
// different one throws: --json --json is accepted, --json --report is not.
void chooseOutput(AnalyzeOptions& options, Output output) {
    if (options.output != Output::text && options.output != output)
        throw UsageError{"choose one of --json, --report and --alpha"};
    options.output = output;
}

// The option's text, kept for parseRequest.
std::optional<std::string>* textOf(analysis::AnalysisOptionTexts& texts, int id) {
    // The ids that end in nullptr are those readOptions handles in its own switch. --cte is among
    // them because it may be repeated and fills a list, not a single text. The pointer leads into
    // `texts` and is good only as long as that object lives.
    switch (id) {
        case kTg:
            return &texts.tg;
        case kRange:
            return &texts.range;
        case kLength:
            return &texts.length;
        case kSegment:
            return &texts.segment;
        case kSkip:
            return &texts.skip;
        case kBlank:
            return &texts.blank;
        case kWindow:
            return &texts.window;
        case kReference:
            return &texts.reference;
        default:
            return nullptr;
    }
}

// Returns nullopt when help is asked for. Help skips the checks after the loop but not the errors
// thrown inside it: --alpha --tg X --help gives the help, while --json --report --help throws.
std::optional<AnalyzeOptions> readOptions(const ScannedLine& line) {
    analysis::AnalysisOptionTexts texts;
    AnalyzeOptions options;
    bool help = false;
    for (const ScannedOption& option : line.options) {
        // Assigning replaces an earlier text, so the last --range on a line counts, whereas each
        // --cte is added to those before it.
        if (std::optional<std::string>* text = textOf(texts, option.id)) {
            *text = option.value;
            continue;
        }
        switch (option.id) {
            case kScanError:
                throw UsageError{option.value};
            case kCte:
                texts.cte.push_back(option.value);
                break;
            case kAlpha:
                texts.alpha = true;
                chooseOutput(options, Output::alpha);
                break;
            case kReport:
                chooseOutput(options, Output::report);
                break;
            case kJson:
                chooseOutput(options, Output::json);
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
    if (texts.alpha && (!texts.cte.empty() || texts.tg))
        throw UsageError{"--alpha takes no --cte or --tg"};
    // Parsing waits until here because the request is built from the texts as a set. The error
    // text is read only when no value came back, and the value is moved out because `request` is
    // not used again.
    analysis::Parsed<analysis::AnalysisRequest> request = analysis::parseRequest(texts);
    if (!request) throw UsageError{request.error};
    options.request = std::move(*request.value);
    options.dataSets = dataSetOperands(line.operands);
    if (texts.alpha && options.dataSets.size() > 1)
        throw UsageError{"--alpha writes the CSV of one data set"};
    return options;
}

// alpha(T) as CSV, or the reason there is none.
DataSetOutcome alphaOutcome(const analysis::DataSetAnalysis& result,
                            const analysis::AnalysisRequest& request) {
    DataSetOutcome outcome;
    // Raising leaves alphaOutcome. The code below relies on that: *result.initialLengthUm is read
    // without another check once the two tests have passed.
    const auto fail = [&](const std::string& reason) {
        raiseFailure(FailureNumber::argumentOutOfRange,
                     printableName(result.dataset + ": no alpha(T): " + reason));
    };
    // The run's own error comes first, so that it is the reason reported when the initial length
    // is missing as well.
    if (!result.runError.empty()) fail(result.runError);
    if (!result.initialLengthUm) fail("no initial length: give --length");
    const std::vector<analysis::AlphaRow> rows = analysis::alphaCurve(
        result.analysed, *result.initialLengthUm, request.alphaWindowK, request.referenceK);
    outcome.standardOutput = analysis::alphaCsv(rows);
    // A curve without rows still yields whatever alphaCsv makes of it, but the data set counts as
    // failed.
    outcome.failed = rows.empty();
    return outcome;
}

analysis::RunFacts runFactsOf(const MeasurementHeader& header) {
    analysis::RunFacts facts;
    facts.atmosphere = fieldTextToUtf8(header.Atmosphere);
    facts.measuredDate = fieldTextToUtf8(header.MeasuredDate);
    facts.measuredTime = fieldTextToUtf8(header.MeasuredTime);
    facts.program = "keldran " + versionNumber();
    return facts;
}

// Analyses one data set and words the result. Alpha output branches off early because it raises a
// failure when there is no curve, while the other outputs print what could be computed and merely
// set `failed` when something could not.
DataSetOutcome analyzeOne(const DataSetFiles& files, const AnalyzeOptions& options,
                          bool separateBlocks) {
    const AnalysedDataSet data = analyseDataSetFiles(files, options.request);
    const analysis::DataSetAnalysis& result = data.analysis;
    if (options.output == Output::alpha) return alphaOutcome(result, options.request);
    DataSetOutcome outcome;
    outcome.warnings = data.warnings;
    outcome.failed = !analysis::everythingComputed(result);
    switch (options.output) {
        case Output::json:
            // Returns ahead of the separator below: JSON Lines holds one object a line, and a
            // blank line between data sets would not be one.
            outcome.standardOutput = analysis::analysisJsonLine(result);
            return outcome;
        case Output::report:
            outcome.standardOutput = analysis::standardReport(result, runFactsOf(data.header));
            break;
        default:
            outcome.standardOutput = analysis::analysisText(result);
            break;
    }
    if (separateBlocks) outcome.standardOutput += "\n";
    return outcome;
}

// The data sets are named together before the first is analysed, and each call then finds its
// files by index. The callback reads the shared options and names without changing them, which
// must stay so when several workers call it.
int runAnalyze(const AnalyzeOptions& options) {
    RunnerOptions runner;
    runner.workers = options.workers;
    runner.quiet = true;
    const bool separate = options.dataSets.size() > 1;
    const NamedDataSets named = nameEveryInput(options.dataSets);
    return runEachDataSet(
        options.dataSets, runner, [&](const std::string& argument, size_t index, RunProgress&) {
            return analyzeOne(inputFilesOf(named, index, argument), options, separate);
        });
}

}  // namespace

std::string analysisJsonLine(const std::string& dataSet, std::span<const std::string> options) {
    std::vector<std::string> arguments(options.begin(), options.end());
    // The "--" ends the options, so a data set whose name starts with a dash is still taken as an
    // operand.
    arguments.insert(arguments.end(), {"--", dataSet});
    std::optional<AnalyzeOptions> line = readOptions(scanOptions(arguments, kOptions));
    // The test for an empty `line` has to stand first, since --help leaves nothing to dereference.
    // A data set slipped in among the options makes the count 2 and is refused here.
    if (!line || line->dataSets.size() != 1 || line->output != Output::text || line->workers != 1)
        throw UsageError{
            "the analysis takes no data sets, --json, --report, --alpha, -j or --help among its "
            "options"};
    // The check above let through only the default output, so JSON is set here and not by an
    // option of the caller.
    line->output = Output::json;
    return analyzeOne(nameDataSet(line->dataSets.front(), {}, true), *line, false).standardOutput;
}

std::span<const KnownOption> analyzeOptions() {
    return kOptions;
}

CommandRun parseAnalyze(const ScannedLine& line) {
    // Options are read now and not in the closure, so a usage error is thrown before any data set
    // is opened. The closure owns the moved options and does not depend on `line`; an empty run
    // asks the caller for the help text.
    std::optional<AnalyzeOptions> options = readOptions(line);
    if (!options) return {};
    return [options = std::move(*options)] { return runAnalyze(options); };
}

}  // namespace keldran
