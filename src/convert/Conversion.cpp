#include "convert/Conversion.h"

#include <optional>
#include <string_view>

#include "convert/ChannelFiles.h"
#include "convert/ConversionCore.h"
#include "convert/OutputWriter.h"
#include "convert/SampleLines.h"
#include "flow/Failure.h"
#include "platform/CodePage.h"
#include "platform/HostFiles.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

constexpr int kPathNotFound = 76;

// A name this host cannot reach (one with a drive) is a path not found.
std::string hostPathOf(const std::string& programName) {
    std::optional<std::string> path = hostPathFor(programName);
    if (!path) raiseFailure(kPathNotFound, "no such drive or directory: " + programName);
    return *path;
}

void echoSample(Console& console, const SamplePoint& p, int16_t layout) {
    char text[kMaxSampleLineBytes];
    char* end = writeEchoText(text, p, layout);
    writeLine(console, std::string_view(text, static_cast<std::size_t>(end - text)));
}

void writeLayout(RunState& state, int16_t layout) {
    beginLayout(state.files.output, layout);
    // The sample number is one 16-bit counter; it stops at MeasDataPoint as
    // read when the loop starts, so 32767 ends normally.
    const int16_t last = state.header.MeasDataPoint;
    for (int16_t n = 1; last >= 1; ++n) {
        keyCheckPoint(state.console);
        const SamplePoint p = readSamplePoint(state, n);
        echoSample(state.console, p, layout);
        appendSampleLine(state.files.output, p, layout);
        if (n == last) break;
    }
}

// The base name as the header file on the disk spells it ("SAMPLE" for
// SAMPLE.DM, whatever was typed); as typed when there is no such file.
std::string baseNameOnTheDisk(const std::string& headerFileName, const std::string& typed) {
    const std::optional<std::string> path = hostPathFor(headerFileName);
    if (!path) return typed;
    const std::string& headerHostPath = *path;
    const auto slash = headerHostPath.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? headerHostPath : headerHostPath.substr(slash + 1);
    const std::string found = utf8ToCp932(name.substr(0, name.size() - 3));
    return sameNameIgnoringCase(found, typed) ? found : typed;
}

}  // namespace

void openConversionFiles(RunState& state) {
    state.trapArmed = false;
    const DataSetLocation& at = state.location;
    const std::string typedStem = at.drive + at.directory + at.baseName;
    const std::string stem =
        at.drive + at.directory + baseNameOnTheDisk(typedStem + ".DM", at.baseName);
    state.outputFileName = stem + ".TMA";
    const std::string channel0Path = hostPathOf(stem + ".0");
    const std::string channel1Path = hostPathOf(stem + ".1");
    const std::string outputPath = hostPathOf(state.outputFileName);
    openChannelFile(state.files.channel0, channel0Path);
    openChannelFile(state.files.channel1, channel1Path);
    createOutputFile(state.files.output, outputPath);
}

SamplePoint readSamplePoint(RunState& state, int16_t n) {
    return readChannelSample(state.files, scaleInputsOf(state.header), n);
}

void writeCommaFile(RunState& state) {
    writeLayout(state, kCommaLayout);
}
void writeTabFile(RunState& state) {
    writeLayout(state, kTabLayout);
}

void closeAllFiles(RunState& state) {
    const int err = closeConversionFiles(state.files);
    // Every ending puts the output in place, with every line written before it.
    const int placeErr = placeOutput(state.files.output);
    if (err != 0) raiseWriteFailure(state.files.output, err);
    if (placeErr != 0)
        raiseFailure(failureNumberFor(placeErr), "cannot create output file " +
                                                     state.files.output.hostPath + ": " +
                                                     hostErrorText(placeErr));
}

}  // namespace keldran
