/*
 * Takes a data set from its name to a finished analysis. analyseDataSetFiles does the work: it
 * reads the header and the samples, adds a blank run if the request asks for one and passes
 * everything to analyseDataSet. The other two entry points lead into it, one from a name and one
 * from option texts to JSON. Warnings about the data set and its blank end up in one list in the
 * result.
 */
#include "cli/AnalysisOfDataSet.h"

#include <optional>

#include "analysis/AnalysisReport.h"
#include "cli/DataSetOutput.h"
#include "cli/Messages.h"
#include "cli/UsageError.h"
#include "codepage/FieldText.h"
#include "dataset/DataSetNames.h"
#include "dataset/HeaderFile.h"
#include "dataset/SampleSet.h"
#include "ground/Failure.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

// The header's blank as a name beside the data set: its last component,
// whatever directory or drive the instrument wrote before it.
std::string blankBeside(const std::string& headerPath, const MeasurementHeader& header) {
    std::string name = fieldTextToUtf8(header.BlankFileName);
    // "C:\TMA\BLANK1.DM" is cut to "BLANK1.DM" and "A:BLANK1" to "BLANK1". A name that ends in a
    // separator becomes empty and fails below like a missing one.
    const auto cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    if (name.empty())
        raiseFailure(FailureNumber::badFileName,
                     "the header of " + printableName(shownPath(headerPath)) + " names no blank");
    const auto slash = headerPath.find_last_of('/');
    // The slash is kept: for "data/run.DM" the blank is looked for under "data/". A header path
    // without a slash gives the bare name.
    return (slash == std::string::npos ? std::string() : headerPath.substr(0, slash + 1)) + name;
}

// A fit over samples a short file lacks would fit made-up zeros.
SampleSet readPresentSamples(const DataSetFiles& files, const MeasurementHeader& header) {
    return readSampleSet(header, files.channel0Path, files.channel1Path,
                         SampleExtent::presentInBoth);
}

analysis::BlankRun readBlank(const std::string& argument, std::vector<std::string>& warnings) {
    const DataSetFiles files = nameDataSet(argument, {}, true);
    const MeasurementHeader header = readHeaderFile(files.headerPath);
    SampleSet samples = readPresentSamples(files, header);
    // Added to the caller's list, so the blank's warnings follow those of the data set itself.
    for (std::string& warning :
         shortChannelWarnings(files, header, samples.sizes, MissingRecords::leftOut))
        warnings.push_back(std::move(warning));
    // The points are moved, so the BlankRun owns its samples after the SampleSet is gone.
    return {files.headerPath, std::move(samples.points)};
}

}  // namespace

AnalysedDataSet analyseNamedDataSet(const std::string& argument,
                                    const analysis::AnalysisRequest& request) {
    return analyseDataSetFiles(nameDataSet(argument, {}, true), request);
}

AnalysedDataSet analyseDataSetFiles(const DataSetFiles& files,
                                    const analysis::AnalysisRequest& request) {
    AnalysedDataSet result;
    result.header = readHeaderFile(files.headerPath);
    const SampleSet samples = readPresentSamples(files, result.header);
    // This assignment replaces the whole list, so it has to come before readBlank, which appends
    // to it.
    result.warnings =
        shortChannelWarnings(files, result.header, samples.sizes, MissingRecords::leftOut);
    // Declared outside the condition because analyseDataSet gets a pointer to it, which must stay
    // valid for the whole call.
    std::optional<analysis::BlankRun> blank;
    // "auto" takes the name from the header; any other text is used as a data set name just as
    // given, not looked up beside the data set.
    if (request.blank)
        blank = readBlank(*request.blank == "auto" ? blankBeside(files.headerPath, result.header)
                                                   : *request.blank,
                          result.warnings);
    const std::string sampleName = fieldTextToUtf8(result.header.SampleName);
    const std::string dataset = shownPath(files.headerPath);
    // A null blank pointer stands for a request without one.
    result.analysis = analysis::analyseDataSet(
        {dataset, sampleName, samples.points,
         analysis::initialLengthUm(request, result.header.TMAinitialLength),
         blank ? &*blank : nullptr},
        request);
    return result;
}

nlohmann::ordered_json analysisJsonOf(const std::string& argument,
                                      const analysis::AnalysisOptionTexts& options) {
    analysis::Parsed<analysis::AnalysisRequest> request = analysis::parseRequest(options);
    // Thrown before any file is opened, so bad options are reported even when the data set does
    // not exist.
    if (!request) throw UsageError{request.error};
    // The JSON is made from the analysis alone; a caller that wants the list of warnings has to
    // use analyseNamedDataSet.
    return analysis::analysisJson(analyseNamedDataSet(argument, *request.value).analysis);
}

}  // namespace keldran
