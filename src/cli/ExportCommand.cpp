#include "cli/ExportCommand.h"

#include <optional>
#include <vector>

#include "cli/BuildFeatures.h"
#include "cli/DataSetMetadata.h"
#include "cli/DataSetOutput.h"
#include "cli/DataSetRunner.h"
#include "cli/OptionScanner.h"
#include "cli/OptionValues.h"
#include "cli/OutputClaims.h"
#include "cli/Usage.h"
#include "cli/UsageError.h"
#include "dataset/OutputFile.h"
#include "dataset/SampleSet.h"
#include "export/CsvExport.h"
#include "export/ExportMetadata.h"
#include "export/WorkbookContent.h"
#include "export/XlsxExport.h"
#include "ground/Failure.h"
#include "platform/HostFiles.h"
#include "platform/HostOutput.h"

namespace keldran {

namespace {

enum OptionId : int { kFormat, kCsvDialect, kOutput, kNoMetadata, kQuiet, kJobs, kHelp };

constexpr KnownOption kOptions[] = {
    {kFormat, 'f', "format", true},     {kCsvDialect, 0, "csv-dialect", true},
    {kOutput, 'o', "output-dir", true}, {kNoMetadata, 0, "no-metadata", false},
    {kQuiet, 'q', "quiet", false},      {kJobs, 'j', "jobs", true},
    {kHelp, 'h', "help", false},
};

constexpr int kStandardOutputFd = 1;

struct ExportOptions {
    bool xlsx = false;
    CsvDialect dialect = CsvDialect::comma;
    std::string outputDirectory;
    bool toStandardOutput = false;
    bool metadata = true;
    bool quiet = false;
    int workers = 1;
    std::vector<std::string> dataSets;
};

std::optional<ExportOptions> readOptions(const ScannedLine& line) {
    ExportOptions options;
    bool help = false;
    for (const ScannedOption& option : line.options) {
        switch (option.id) {
            case kScanError:
                throw UsageError{option.value};
            case kFormat:
                if (option.value != "csv" && option.value != "xlsx")
                    throw UsageError{"the format must be csv or xlsx, not '" + option.value + "'"};
                if (option.value == "xlsx" && !kBuildHasXlsx)
                    throw UsageError{leftOutReason("-f xlsx", "libxlsxwriter")};
                options.xlsx = option.value == "xlsx";
                break;
            case kCsvDialect:
                if (option.value != "comma" && option.value != "excel-semicolon")
                    throw UsageError{"the CSV dialect must be comma or excel-semicolon, not '" +
                                     option.value + "'"};
                options.dialect =
                    option.value == "comma" ? CsvDialect::comma : CsvDialect::excelSemicolon;
                break;
            case kOutput: {
                const OutputOption output = outputOption(option.value);
                options.outputDirectory = output.directory;
                options.toStandardOutput = output.toStandardOutput;
                break;
            }
            case kNoMetadata:
                options.metadata = false;
                break;
            case kQuiet:
                options.quiet = true;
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
    options.dataSets = dataSetOperands(line.operands);
    if (options.xlsx && options.dialect != CsvDialect::comma)
        throw UsageError{"--csv-dialect is for CSV; a workbook holds numbers"};
    if (options.toStandardOutput && options.xlsx)
        throw UsageError{"-o - writes the CSV of one data set; a workbook needs a directory"};
    if (options.toStandardOutput && options.dataSets.size() > 1)
        throw UsageError{"-o - writes one data set to standard output, not " +
                         std::to_string(options.dataSets.size())};
    return options;
}

void writeWorkbook(const ReadDataSet& set, const nlohmann::ordered_json& metadata) {
    const std::vector<SamplePoint> samples =
        readSamplePoints(set.header, set.files.channel0Path, set.files.channel1Path);
    const WorkbookContent content = workbookContent(samples, set.header, metadata);
    writeOutput(set.files, [&](int fd) { writeXlsxWorkbook(fd, set.files.outputPath, content); });
}

// The CSV and, asked for, its metadata: a data set leaves both or neither of
// its new files. The metadata is put in place while the CSV is whole but
// has no name yet; if the CSV then cannot be named, new metadata goes again.
void writeCsv(const ReadDataSet& set, CsvDialect dialect,
              const std::optional<std::string>& metadataText) {
    const std::string metadataPath = outputBeside(set.files.outputPath, ".json");
    bool metadataIsNew = false;
    try {
        writeOutput(set.files, [&](int fd) {
            exportCsvDataSet(set.header, set.files.channel0Path, set.files.channel1Path, fd,
                             set.files.outputPath, dialect);
            if (!metadataText) return;
            metadataIsNew = !factsOf(metadataPath).exists;
            writeWholeFile(metadataPath, *metadataText);
        });
    } catch (...) {
        if (metadataIsNew) (void)removeFile(metadataPath);
        throw;
    }
}

const char* dataExtension(const ExportOptions& options) {
    return options.xlsx ? ".xlsx" : ".csv";
}

DataSetOutcome exportOne(const std::string& argument, size_t index, const ExportOptions& options,
                         const NamedDataSets& named, RunProgress& run) {
    const ReadDataSet set =
        readDataSetHeader(filesOf(named, index, argument, options.outputDirectory,
                                  options.toStandardOutput, dataExtension(options)));
    refuseWhenWrittenBefore(named, index, set.files, run);
    DataSetOutcome outcome;
    outcome.warnings = set.warnings;
    warnOfUnknownMode(outcome.warnings, set.files, set.header);
    if (options.toStandardOutput) {
        exportCsvDataSet(set.header, set.files.channel0Path, set.files.channel1Path,
                         kStandardOutputFd, "standard output", options.dialect);
        return outcome;
    }
    const nlohmann::ordered_json metadata = metadataOf(set, set.files.outputPath);
    // A workbook holds its metadata in its Metadata sheet: no NAME.json.
    if (options.xlsx)
        writeWorkbook(set, metadata);
    else
        writeCsv(set, options.dialect,
                 options.metadata ? std::optional(metadataLine(metadata)) : std::nullopt);
    return outcome;
}

int runExport(const ExportOptions& options) {
    prepareCommandSignals();
    RunnerOptions runner;
    runner.workers = options.workers;
    runner.quiet = options.quiet || options.toStandardOutput;
    runner.doneWord = "exported";
    const NamedDataSets named = nameEveryDataSet(options.dataSets, options.outputDirectory,
                                                 options.toStandardOutput, dataExtension(options));
    return runEachDataSet(options.dataSets, runner,
                          [&](const std::string& argument, size_t index, RunProgress& run) {
                              return exportOne(argument, index, options, named, run);
                          });
}

}  // namespace

std::span<const KnownOption> exportOptions() {
    return kOptions;
}

CommandRun parseExport(const ScannedLine& line) {
    std::optional<ExportOptions> options = readOptions(line);
    if (!options) return {};
    return [options = std::move(*options)] { return runExport(options); };
}

}  // namespace keldran
