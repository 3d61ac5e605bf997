#include "dialogue/ConversionScreen.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "codepage/Cp932.h"
#include "dataset/Conversion.h"
#include "dataset/DataSetNames.h"
#include "dataset/FileFailures.h"
#include "dataset/OutputFile.h"
#include "dataset/OutputWriter.h"
#include "dataset/SampleLines.h"
#include "ground/Failure.h"
#include "ground/Messages.h"
#include "platform/HostFiles.h"
#include "platform/HostPaths.h"

namespace keldran {

namespace {

// The echo of a sample in the layout, made from the sample kept in the seed.
static_assert(std::is_trivially_copyable_v<ReadSample> && sizeof(ReadSample) <= sizeof(LineSeed));
static_assert(kMaxSampleLineBytes <= kMaxMadeLine);
template <Layout L>
char* makeEcho(const LineSeed& seed, char* out) {
    ReadSample sample;
    std::memcpy(&sample, seed.bytes, sizeof sample);
    return writeEchoText(out, sample.point(), L);
}

// Every sample is a check point of the interrupt and pause keys, and is
// echoed before its line is written. The echo is made only where it is
// seen; where every line is read, from the fields of the file's line.
class SampleEcho : public SampleWatcher {
  public:
    SampleEcho(Console& console, Layout layout)
        : console_(console),
          echoes_(layout),
          make_(layout == Layout::tab ? makeEcho<Layout::tab> : makeEcho<Layout::comma>) {}
    void beforeSample() override { keyCheckPoint(console_); }
    void onSample(const ReadSample& sample, std::string_view line) override {
        if (everyLineIsRead(console_)) {
            char text[kMaxSampleLineBytes];
            const char* const end = echoes_.write(text, sample, line);
            writeLine(console_, std::string_view(text, static_cast<std::size_t>(end - text)));
            return;
        }
        LineSeed seed;
        std::memcpy(seed.bytes, &sample, sizeof sample);
        writeLineLater(console_, make_, seed);
    }

  private:
    Console& console_;
    LineEchoes echoes_;
    LineMaker make_;
};

// The base name as the header file on the disk spells it ("SAMPLE" for
// SAMPLE.DM, whatever was typed); as typed when there is no such file.
std::string baseNameOnTheDisk(const DataSetFiles& files, const std::string& typed) {
    const std::string& headerHostPath = files.headerPath;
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
    const std::string where = at.drive + at.directory;
    const std::optional<DataSetFiles> files = nameProgramDataSet(where + at.baseName + ".DM");
    const std::string stem = where + (files ? baseNameOnTheDisk(*files, at.baseName) : at.baseName);
    state.outputFileName = stem + ".TMA";
    // A name this host cannot reach (one with a drive) is a path not found.
    if (!files)
        raiseFailure(FailureNumber::pathNotFound, "no such drive or directory: " + stem + ".0");
    state.channels.emplace(files->channel0Path, files->channel1Path);
    state.outputFile.emplace(files->outputPath, EarlyEnd::keepWritten);
    attachOutput(state.output, state.outputFile->fd(), files->outputPath);
}

void writeOutputFile(RunState& state) {
    SampleEcho echo(state.console, state.layout);
    convertSamples(*state.channels, state.output, state.header, state.layout, &echo);
}

void closeAllFiles(RunState& state) {
    const HostStatus written = finishOutput(state.output);
    state.channels.reset();
    // Every ending puts the output in place, with every line written before it.
    const OutputFile::Ending ending =
        state.outputFile ? state.outputFile->finish() : OutputFile::Ending{};
    state.outputFile.reset();
    if (!written.ok()) raiseWriteFailure(state.output, written.error());
    if (!ending.close.ok()) raiseWriteFailure(state.output, ending.close.error());
    if (!ending.place.ok())
        raiseFileFailure(FileStep::create, FileKind::output, ending.place.error(),
                         state.output.hostPath);
}

}  // namespace keldran
