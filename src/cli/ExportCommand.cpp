/*
 * Turns the scanned command line into ExportOptions and writes each data set in the chosen format.
 * parseExport checks the options and returns a closure; when that runs, runExport names the
 * outputs of the whole command line first and then hands exportOne to the runner as the job.
 * exportOne reads the header and calls the writer that the format's row in kFormats points to,
 * except for `-o -`, where the CSV goes straight to standard output. The options and the names are
 * shared by all jobs and only read by them.
 */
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

// Each row holds the id, the short letter (0 for none), the long name and whether a value follows.
constexpr KnownOption kOptions[] = {
    {kFormat, 'f', "format", true},     {kCsvDialect, 0, "csv-dialect", true},
    {kOutput, 'o', "output-dir", true}, {kNoMetadata, 0, "no-metadata", false},
    {kQuiet, 'q', "quiet", false},      {kJobs, 'j', "jobs", true},
    {kHelp, 'h', "help", false},
};

// The CSV exporter writes to a descriptor, so `-o -` hands it this one and the text does not pass
// through DataSetOutcome::standardOutput.
constexpr int kStandardOutputFd = 1;

// Declared ahead because ExportOptions points to a format while a format's writer takes
// ExportOptions.
struct ExportFormat;

struct ExportOptions {
    // Points into kFormats, which is static, so copies of the options stay valid.
    const ExportFormat* format = nullptr;  // -f, CSV by default
    CsvDialect dialect = CsvDialect::comma;
    std::string outputDirectory;
    bool toStandardOutput = false;
    // Governs the file beside the output; a workbook is given its metadata either way.
    bool metadata = true;
    bool quiet = false;
    int workers = 1;
    std::vector<std::string> dataSets;
};

// What a format's writer is given: `metadataPath` is the file beside the
// output that the metadata goes to, "" for a format that writes none.
struct ExportedDataSet {
    // These references hold only for the duration of the write call: exportOne binds `metadata` to
    // a temporary, so a writer must not keep them.
    const ReadDataSet& set;
    const nlohmann::ordered_json& metadata;
    const std::string& metadataPath;
};

void writeWorkbook(const ExportedDataSet& data, const ExportOptions& options);
void writeCsv(const ExportedDataSet& data, const ExportOptions& options);

// One row per value of -f: a new format is its writer in export/ and a row here.
struct ExportFormat {
    std::string_view name;
    const char* extension;
    bool built;           // this build has what writes it
    const char* library;  // what the build left out, when it has not
    // Why it takes no --csv-dialect, and no "-o -"; nullptr where it does.
    const char* noDialect;
    const char* noStandardOutput;
    const char* metadataExtension;  // of its metadata file, nullptr when it has none
    // With more than one worker this runs on several threads at once, for different data sets.
    void (*write)(const ExportedDataSet& data, const ExportOptions& options);
};

// The first row is the default format. The values are positional, so a new field in ExportFormat
// needs its place in each row.
constexpr ExportFormat kFormats[] = {
    {"csv", ".csv", true, nullptr, nullptr, nullptr, ".json", writeCsv},
    {"xlsx", ".xlsx", kBuildHasXlsx, "libxlsxwriter", "a workbook holds numbers",
     "a workbook needs a directory", nullptr, writeWorkbook},
};

// "csv or xlsx"; "a, b or c" for more.
std::string formatNames() {
    std::string names;
    for (size_t i = 0; i < std::size(kFormats); ++i) {
        // With two formats, i = 1 is the last and gets " or "; with three, i = 1 gets ", " and i =
        // 2 gets " or ".
        if (i > 0) names += i + 1 == std::size(kFormats) ? " or " : ", ";
        names += kFormats[i].name;
    }
    return names;
}

const ExportFormat& formatNamed(const std::string& name) {
    for (const ExportFormat& format : kFormats)
        if (format.name == name) {
            // A format this build lacks is still a known name, so the error gives the library left
            // out instead of calling the value wrong.
            if (!format.built) throw UsageError{leftOutReason("-f " + name, format.library)};
            return format;
        }
    throw UsageError{"the format must be " + formatNames() + ", not '" + name + "'"};
}

// Gives no value when help was asked for. A repeated option overrides the earlier one, and a bad
// value raises a UsageError at once, even beside --help.
std::optional<ExportOptions> readOptions(const ScannedLine& line) {
    ExportOptions options;
    options.format = &kFormats[0];
    bool help = false;
    for (const ScannedOption& option : line.options) {
        switch (option.id) {
            case kScanError:
                // For a scan error the scanner puts the message itself in `value`.
                throw UsageError{option.value};
            case kFormat:
                options.format = &formatNamed(option.value);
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
                // Both fields are set together, so with two -o options nothing of the first
                // remains.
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
    // Leaves before the operands and the combinations are checked, so --help does not depend on
    // them.
    if (help) return std::nullopt;
    options.dataSets = dataSetOperands(line.operands);
    // Combinations are checked after the loop so that the order of the options does not matter:
    // `--csv-dialect excel-semicolon -f xlsx` is refused either way round.
    if (options.format->noDialect && options.dialect != CsvDialect::comma)
        throw UsageError{"--csv-dialect is for CSV; " + std::string(options.format->noDialect)};
    if (options.toStandardOutput && options.format->noStandardOutput)
        throw UsageError{"-o - writes the CSV of one data set; " +
                         std::string(options.format->noStandardOutput)};
    // All data sets would share one stream; with three operands the message ends in "not 3".
    if (options.toStandardOutput && options.dataSets.size() > 1)
        throw UsageError{"-o - writes one data set to standard output, not " +
                         std::to_string(options.dataSets.size())};
    return options;
}

// A workbook holds its metadata in its Metadata sheet: no NAME.json.
void writeWorkbook(const ExportedDataSet& data, const ExportOptions&) {
    const ReadDataSet& set = data.set;
    // The samples are read whole before the output is begun, so a channel file that cannot be read
    // leaves the output untouched.
    const std::vector<SamplePoint> samples =
        readSamplePoints(set.header, set.files.channel0Path, set.files.channel1Path);
    const WorkbookContent content = workbookContent(samples, set.header, data.metadata);
    writeOutput(set.files, [&](int fd) { writeXlsxWorkbook(fd, set.files.outputPath, content); });
}

// The CSV and, asked for, its metadata: a data set leaves both or neither of
// its new files. The metadata is put in place while the CSV is whole but
// has no name yet; if the CSV then cannot be named, new metadata goes again.
void writeCsv(const ExportedDataSet& data, const ExportOptions& options) {
    const ReadDataSet& set = data.set;
    // Made before the output is begun, so that a failure here comes before there is a file to take
    // back.
    const std::optional<std::string> metadataText =
        options.metadata ? std::optional(metadataLine(data.metadata)) : std::nullopt;
    const std::string& metadataPath = data.metadataPath;
    bool metadataIsNew = false;
    try {
        writeOutput(set.files, [&](int fd) {
            exportCsvDataSet(set.header, set.files.channel0Path, set.files.channel1Path, fd,
                             set.files.outputPath, options.dialect);
            if (!metadataText) return;
            // Has to be asked before the write, after which the file exists in any case. Metadata
            // that was there before is replaced and then stays, even if the CSV fails.
            metadataIsNew = !factsOf(metadataPath).exists;
            writeWholeFile(metadataPath, *metadataText);
        });
    } catch (...) {
        // The file may not exist, as when writing it was what failed, so the result is ignored and
        // the first failure is the one raised.
        if (metadataIsNew) (void)removeFile(metadataPath);
        throw;
    }
}

const char* dataExtension(const ExportOptions& options) {
    return options.format->extension;
}

// The extension of the file the metadata goes to beside the data, if any.
const char* metadataFileOf(const ExportOptions& options) {
    // nullptr tells both the naming of the outputs and exportOne that no metadata file is to be
    // written.
    return options.metadata ? options.format->metadataExtension : nullptr;
}

DataSetOutcome exportOne(const std::string& argument, size_t index, const ExportOptions& options,
                         const NamedDataSets& named, RunProgress& run) {
    const ReadDataSet set =
        readDataSetHeader(filesOf(named, index, argument, options.outputDirectory,
                                  options.toStandardOutput, dataExtension(options)));
    // Must come before anything is written. It is given `run`, through which the outcome of an
    // earlier data set can be waited for.
    refuseWhenWrittenBefore(named, index, set.files, run);
    DataSetOutcome outcome;
    outcome.warnings = set.warnings;
    warnOfUnknownMode(outcome.warnings, set.files, set.header);
    if (options.toStandardOutput) {
        // No check of the format is needed: readOptions has refused `-o -` for a format that
        // cannot go there and for more than one data set. No metadata is written on this path.
        exportCsvDataSet(set.header, set.files.channel0Path, set.files.channel1Path,
                         kStandardOutputFd, "standard output", options.dialect);
        return outcome;
    }
    const std::string metadataPath =
        metadataFileOf(options) ? besidePathOf(named, index, set.files, metadataFileOf(options))
                                : std::string();
    options.format->write({set, metadataOf(set, set.files.outputPath), metadataPath}, options);
    return outcome;
}

int runExport(const ExportOptions& options) {
    prepareCommandSignals();
    RunnerOptions runner;
    runner.workers = options.workers;
    // `-o -` drops the progress line and the summary just as --quiet does.
    runner.quiet = options.quiet || options.toStandardOutput;
    runner.doneWord = "exported";
    // Settled for all data sets before the first job starts. The jobs hold it by reference, which
    // works because runEachDataSet joins its threads before it returns.
    const NamedDataSets named =
        nameEveryDataSet(options.dataSets, options.outputDirectory, options.toStandardOutput,
                         dataExtension(options), metadataFileOf(options));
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
    // The closure owns the options, so it can run after `line` is gone.
    return [options = std::move(*options)] { return runExport(options); };
}

}  // namespace keldran
