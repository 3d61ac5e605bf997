#include "cli/CommandLine.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/AnalyzeCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/ExportCommand.h"
#include "cli/InfoCommand.h"
#include "cli/Messages.h"
#include "cli/OptionScanner.h"
#include "cli/OptionValues.h"
#include "cli/PlotCommand.h"
#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "cli/ViewCommand.h"
#include "platform/HostArguments.h"
#include "platform/HostOutput.h"

namespace keldran {

namespace {

constexpr int kUsageError = 2;

enum OptionId : int { kLayout, kOutput, kQuiet, kJobs, kInfo, kJson, kHelp, kVersion };

constexpr KnownOption kLegacyOptions[] = {
    {kLayout, 'l', "layout", true},  {kOutput, 'o', "output-dir", true},
    {kQuiet, 'q', "quiet", false},   {kJobs, 'j', "jobs", true},
    {kInfo, 0, "info", false},       {kHelp, 'h', "help", false},
    {kVersion, 0, "version", false},
};
constexpr KnownOption kConvertOptions[] = {
    {kLayout, 'l', "layout", true}, {kOutput, 'o', "output-dir", true},
    {kQuiet, 'q', "quiet", false},  {kJobs, 'j', "jobs", true},
    {kHelp, 'h', "help", false},
};
constexpr KnownOption kInfoOptions[] = {{kJson, 0, "json", false}, {kHelp, 'h', "help", false}};

// What one command line asks for, once read.
struct Request {
    enum class Action { convert, info, help, version } action = Action::convert;
    std::string helpTopic;  // empty: the whole program
    ConvertOptions convert;
    bool json = false;  // info --json
    bool layoutGiven = false;
    bool outputGiven = false;
};

void readLayout(const std::string& value, Request& request) {
    const std::optional<Layout> layout =
        value.size() == 1 ? layoutOfNumber(value[0] - '0') : std::nullopt;
    if (!layout) throw UsageError{"the layout must be 1 or 2, not '" + value + "'"};
    request.convert.layout = *layout;
    request.layoutGiven = true;
}

void readOutput(const std::string& value, Request& request) {
    const OutputOption output = outputOption(value);
    request.convert.outputDirectory = output.directory;
    request.convert.toStandardOutput = output.toStandardOutput;
    request.outputGiven = true;
}

// The options in the order typed: the first bad one is the one reported.
void readOptions(const ScannedLine& line, Request& request) {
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
            case kJson:
                request.json = true;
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
    if (help)
        request.action = Request::Action::help;
    else if (version)
        request.action = Request::Action::version;
}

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

Request readCommand(const std::string& command, std::span<const std::string> rest) {
    Request request;
    if (command == "help") {
        request.action = Request::Action::help;
        if (rest.size() > 1) throw UsageError{"help takes one command name"};
        if (!rest.empty() && !commandUsage(rest[0]))
            throw UsageError{"no command named '" + rest[0] + "'"};
        if (!rest.empty()) request.helpTopic = rest[0];
        return request;
    }
    request.helpTopic = command;
    if (command == "info") {
        readOptions(scanOptions(rest, kInfoOptions), request);
        if (request.action != Request::Action::help) request.action = Request::Action::info;
    } else {
        readOptions(scanOptions(rest, kConvertOptions), request);
    }
    checkDataSets(request);
    return request;
}

bool isCommandName(const std::string& word) {
    return word == "help" || commandUsage(word).has_value();
}

int writeText(const std::string& text) {
    return writeStandardOutput(text) == 0 ? 0 : 1;
}

int perform(const Request& request) {
    switch (request.action) {
        case Request::Action::help:
            return writeText(request.helpTopic.empty() ? usageText()
                                                       : *commandUsage(request.helpTopic));
        case Request::Action::version:
            return writeText(versionText());
        case Request::Action::info:
            prepareCommandSignals();
            return runInfo(request.convert.dataSets, request.json);
        case Request::Action::convert:
            break;
    }
    prepareCommandSignals();
    return runConvert(request.convert);
}

int runArguments(std::vector<std::string> arguments) {
    std::vector<std::string> unmatched;
    arguments = expandWildcards(arguments, unmatched);
    const bool withCommand = !arguments.empty() && isCommandName(arguments[0]);
    const std::string helpHint = withCommand && arguments[0] != "help"
                                     ? "keldran " + arguments[0] + " --help"
                                     : std::string("keldran --help");
    try {
        if (!unmatched.empty()) throw UsageError{"no file matches " + unmatched.front()};
        if (!withCommand) arguments = namesOfDrop(arguments);
        Request request;
        const std::span<const std::string> rest =
            arguments.empty() ? std::span<const std::string>() : std::span(arguments).subspan(1);
        if (withCommand && arguments[0] == "analyze") return runAnalyzeCommand(rest);
        if (withCommand && arguments[0] == "plot") return runPlotCommand(rest);
        if (withCommand && arguments[0] == "export") return runExportCommand(rest);
        if (withCommand && arguments[0] == "view") return runViewCommand(rest);
        if (withCommand) {
            request = readCommand(arguments[0], rest);
        } else {
            readOptions(scanOptions(arguments, kLegacyOptions), request);
            checkDataSets(request);
        }
        return perform(request);
    } catch (const UsageError& error) {
        writeStandardError("keldran: " + printableName(error.reason) + "\nTry '" + helpHint +
                           "' for more information.\n");
        return kUsageError;
    }
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    const int status = runArguments(commandArguments(argc, argv));
    holdConsoleWindow();
    return status;
}

}  // namespace keldran
