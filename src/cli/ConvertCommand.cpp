/*
 * Reads a line of convert options into a Request, checks it and turns it into a run that converts,
 * reports, or prints the version; help is an empty run. One parser serves both the convert command
 * and the line without a command, which differ in the option table given to the scanner. Parsing
 * does not open the data sets; that waits for the run. There each data set is named, its header
 * read, its output checked against earlier ones and the conversion done, with warnings gathered
 * along the way.
 */
#include "cli/ConvertCommand.h"

#include <optional>

#include "cli/DataSetOutput.h"
#include "cli/DataSetRunner.h"
#include "cli/InfoCommand.h"
#include "cli/OptionValues.h"
#include "cli/OutputClaims.h"
#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "dataset/DataSetNames.h"
#include "dataset/HeaderFile.h"
#include "ground/Failure.h"
#include "platform/HostOutput.h"

namespace keldran {

namespace {

// Converts every data set in the order given; 0 when all converted, 1 when any failed.
int runConvert(const ConvertOptions& options);

enum OptionId : int { kLayout, kOutput, kQuiet, kJobs, kInfo, kHelp, kVersion };

constexpr KnownOption kWithoutCommandOptions[] = {
    {kLayout, 'l', "layout", true},  {kOutput, 'o', "output-dir", true},
    {kQuiet, 'q', "quiet", false},   {kJobs, 'j', "jobs", true},
    {kInfo, 0, "info", false},       {kHelp, 'h', "help", false},
    {kVersion, 0, "version", false},
};
// Uses the same ids as the table above, so one switch in readOptions reads both. --info and
// --version belong to the line without a command.
constexpr KnownOption kConvertOptions[] = {
    {kLayout, 'l', "layout", true}, {kOutput, 'o', "output-dir", true},
    {kQuiet, 'q', "quiet", false},  {kJobs, 'j', "jobs", true},
    {kHelp, 'h', "help", false},
};

// What a line of convert options asks for, once read.
struct Request {
    enum class Action { convert, info, help, version } action = Action::convert;
    ConvertOptions convert;
    // These two flags record that an option was typed. The values alone cannot tell, since one
    // equal to the default looks like an option left out.
    bool layoutGiven = false;
    bool outputGiven = false;
};

void readLayout(const std::string& value, Request& request) {
    // The length test comes first so that value[0] is not read from an empty text, and it also
    // refuses "12". For "2" the subtraction gives the number 2.
    const std::optional<Layout> layout =
        value.size() == 1 ? layoutOfNumber(value[0] - '0') : std::nullopt;
    if (!layout) throw UsageError{"the layout must be 1 or 2, not '" + value + "'"};
    request.convert.layout = *layout;
    request.layoutGiven = true;
}

void readOutput(const std::string& value, Request& request) {
    // Directory and flag are both set each time, so when -o is repeated the last one counts as a
    // whole.
    const OutputOption output = outputOption(value);
    request.convert.outputDirectory = output.directory;
    request.convert.toStandardOutput = output.toStandardOutput;
    request.outputGiven = true;
}

// The options in the order typed: the first bad one is the one reported.
Request readOptions(const ScannedLine& line) {
    Request request;
    bool help = false;
    bool version = false;
    for (const ScannedOption& option : line.options) {
        switch (option.id) {
            case kScanError:
                throw UsageError{option.value};
            case kLayout:
                readLayout(option.value, request);
                break;
            case kOutput:
                readOutput(option.value, request);
                break;
            case kQuiet:
                request.convert.quiet = true;
                break;
            case kJobs:
                request.convert.workers = workersOption(option.value);
                break;
            case kInfo:
                request.action = Request::Action::info;
                break;
            case kHelp:
                help = true;
                break;
            case kVersion:
                version = true;
                break;
        }
    }
    request.convert.dataSets = line.operands;
    // Settled after the loop, so the order typed does not matter: help goes before version, and
    // version before --info or a conversion. A bad option has thrown by now, even on a line with
    // --help.
    if (help)
        request.action = Request::Action::help;
    else if (version)
        request.action = Request::Action::version;
    return request;
}

// Help and version need no data set and skip the checks. The --info conflict is tested before the
// operands, so --info -l 1 without a data set reports the conflict and not the missing name.
void checkDataSets(const Request& request) {
    if (request.action == Request::Action::help || request.action == Request::Action::version)
        return;
    if (request.action == Request::Action::info && (request.layoutGiven || request.outputGiven))
        throw UsageError{"--info writes no file: it takes neither -l nor -o"};
    const ConvertOptions& c = request.convert;
    if (c.dataSets.empty()) throw UsageError{"no data set named"};
    if (c.toStandardOutput && c.dataSets.size() > 1)
        throw UsageError{"-o - writes one data set to standard output, not " +
                         std::to_string(c.dataSets.size())};
}

// The closures copy what they need out of `request`, which is a local of parseConvert and gone by
// the time the run is called.
CommandRun runOf(const Request& request) {
    switch (request.action) {
        case Request::Action::help:
            return {};
        case Request::Action::version:
            return [] { return writeHelp(versionText()); };
        case Request::Action::info:
            return [dataSets = request.convert.dataSets] {
                prepareCommandSignals();
                return runInfo(dataSets, false);
            };
        case Request::Action::convert:
            break;
    }
    return [options = request.convert] {
        prepareCommandSignals();
        return runConvert(options);
    };
}

DataSetOutcome convertOne(const std::string& argument, size_t index, const ConvertOptions& options,
                          const NamedDataSets& named, RunProgress& run) {
    const DataSetFiles files =
        filesOf(named, index, argument, options.outputDirectory, options.toStandardOutput, ".TMA");
    const MeasurementHeader header = readHeaderFile(files.headerPath);
    // Has to come before convertToOutput: once that has written the output, a refusal would be too
    // late.
    refuseWhenWrittenBefore(named, index, files, run);
    DataSetOutcome outcome;
    // The conversion opens the channel files; their sizes come from it.
    warnOfUnknownMode(outcome.warnings, files, header);
    // The conversion itself happens in this loop's range expression, as the argument that supplies
    // the channel sizes. It runs once, before the first warning is moved; dropping the warnings
    // would drop the conversion with them.
    for (std::string& warning :
         shortChannelWarnings(files, header, convertToOutput(files, header, options.layout)))
        outcome.warnings.push_back(std::move(warning));
    return outcome;
}

int runConvert(const ConvertOptions& options) {
    // Every output is named before the first conversion. Directory, standard output flag and
    // extension must match those convertOne passes to filesOf, or the names looked up there would
    // differ from the ones settled here.
    const NamedDataSets named = nameEveryDataSet(options.dataSets, options.outputDirectory,
                                                 options.toStandardOutput, ".TMA");
    RunnerOptions runner;
    runner.workers = options.workers;
    // With -o - the converted data itself goes to standard output, so the runner is made quiet
    // even without -q.
    runner.quiet = options.quiet || options.toStandardOutput;
    return runEachDataSet(options.dataSets, runner,
                          [&](const std::string& argument, size_t index, RunProgress& run) {
                              return convertOne(argument, index, options, named, run);
                          });
}

}  // namespace

std::span<const KnownOption> convertOptions() {
    return kConvertOptions;
}

CommandRun parseConvert(const ScannedLine& line) {
    // The checks look across options and operands, so they need the whole line read first.
    const Request request = readOptions(line);
    checkDataSets(request);
    return runOf(request);
}

std::span<const KnownOption> optionsWithoutCommand() {
    return kWithoutCommandOptions;
}

}  // namespace keldran
