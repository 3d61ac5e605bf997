#include "dialogue/ConversionScreen.h"

#include <optional>
#include <string_view>

#include "dataset/ChannelFiles.h"
#include "dataset/Conversion.h"
#include "dataset/OutputWriter.h"
#include "dataset/SampleLines.h"
#include "ground/Failure.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

// A name this host cannot reach (one with a drive) is a path not found.
std::string hostPathOf(const std::string& programName) {
    std::optional<std::string> path = hostPathFor(programName);
    if (!path)
        raiseFailure(FailureNumber::pathNotFound, "no such drive or directory: " + programName);
    return *path;
}

// Every sample is a check point of the interrupt and pause keys, and is
// echoed before its line is written.
class SampleEcho : public SampleWatcher {
  public:
    SampleEcho(Console& console, Layout layout) : console_(console), layout_(layout) {}
    void beforeSample() override { keyCheckPoint(console_); }
    void onSample(const SamplePoint& p) override {
        char text[kMaxSampleLineBytes];
        char* end = writeEchoText(text, p, layout_);
        writeLine(console_, std::string_view(text, static_cast<std::size_t>(end - text)));
    }

  private:
    Console& console_;
    Layout layout_;
};

void writeLayout(RunState& state, Layout layout) {
    SampleEcho echo(state.console, layout);
    convertSamples(state.files, state.header, layout, &echo);
}

}  // namespace

void openConversionFiles(RunState& state) {
    state.trapArmed = false;
    const DataSetLocation& at = state.location;
    const std::string stem = at.drive + at.directory + at.baseName;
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
    writeLayout(state, Layout::comma);
}
void writeTabFile(RunState& state) {
    writeLayout(state, Layout::tab);
}

void closeAllFiles(RunState& state) {
    if (int err = closeConversionFiles(state.files); err != 0)
        raiseWriteFailure(state.files.output, err);
}

}  // namespace keldran
