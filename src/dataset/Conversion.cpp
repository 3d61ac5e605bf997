#include "dataset/Conversion.h"

#include <mutex>
#include <vector>

#include "dataset/ChannelFiles.h"
#include "dataset/OutputWriter.h"

namespace keldran {

namespace {

// Lines of samples 1 to last from their counts, straight into the output
// buffer: as many lines as surely fit, then the buffer is written out.
void writeCountLines(OutputWriter& output, LayoutTexts& texts, const int16_t* counts0,
                     const int16_t* counts1, int16_t last) {
    int n = 1;
    while (n <= last) {
        char* at = reserveOutput(output, kMaxSampleLineBytes);
        const char* const limit = outputEnd(output) - kMaxSampleLineBytes;
        commitOutput(output, texts.writeLines(at, limit, n, last, counts0, counts1));
    }
}

// Without a watcher both channels are read at once, in one read each.
void convertUnwatched(ConversionFiles& files, LayoutTexts& texts, int16_t last,
                      ConversionWorkspace& workspace) {
    const auto count = static_cast<std::size_t>(last);
    workspace.counts0.ensureSize(count);
    workspace.counts1.ensureSize(count);
    readChannelCounts(files.channel0, last, workspace.counts0.data());
    readChannelCounts(files.channel1, last, workspace.counts1.data());
    texts.touchSlotsOf(workspace.counts0.data(), workspace.counts1.data(), last);
    writeCountLines(files.output, texts, workspace.counts0.data(), workspace.counts1.data(), last);
}

// With a watcher each sample is read, watched and written in turn, so that a
// check point stops the conversion with every line before it written.
void convertWatched(ConversionFiles& files, LayoutTexts& texts, const ScaleInputs& inputs,
                    int16_t last, SampleWatcher& watcher) {
    for (int16_t n = 1;; ++n) {
        watcher.beforeSample();
        const int16_t count0 = readChannelCount(files.channel0, n);
        const int16_t count1 = readChannelCount(files.channel1, n);
        watcher.onSample(scaleSample(n, count0, count1, inputs));
        char* at = reserveOutput(files.output, kMaxSampleLineBytes);
        commitOutput(files.output, texts.writeLine(at, n, count0, count1));
        if (n == last) break;
    }
}

class WorkspacePool {
  public:
    ConversionWorkspace* take() {
        std::lock_guard<std::mutex> guard(lock_);
        if (idle_.empty()) return new ConversionWorkspace;
        ConversionWorkspace* workspace = idle_.back();
        idle_.pop_back();
        return workspace;
    }
    void giveBack(ConversionWorkspace* workspace) {
        std::lock_guard<std::mutex> guard(lock_);
        idle_.push_back(workspace);
    }

  private:
    std::mutex lock_;
    std::vector<ConversionWorkspace*> idle_;
};

WorkspacePool& workspacePool() {
    static WorkspacePool* pool = new WorkspacePool;  // outlives every thread
    return *pool;
}

struct WorkspaceLease {
    ConversionWorkspace* workspace = workspacePool().take();
    ~WorkspaceLease() { workspacePool().giveBack(workspace); }
};

}  // namespace

ConversionWorkspace& threadWorkspace() {
    thread_local WorkspaceLease lease;
    return *lease.workspace;
}

SamplePoint readChannelSample(ConversionFiles& files, const ScaleInputs& inputs, int16_t n) {
    const int16_t count0 = readChannelCount(files.channel0, n);
    const int16_t count1 = readChannelCount(files.channel1, n);
    return scaleSample(n, count0, count1, inputs);
}

void beginLayout(OutputWriter& output, Layout layout) {
    const std::string_view header = writersOf(layout).headerLine;
    appendOutput(output, header.data(), header.size());
}

void appendSampleLine(OutputWriter& output, const SamplePoint& p, Layout layout) {
    char* at = reserveOutput(output, kMaxSampleLineBytes);
    commitOutput(output, writeSampleLine(at, p, layout));
}

void convertSamples(ConversionFiles& files, const MeasurementHeader& header, Layout layout,
                    SampleWatcher* watcher, ConversionWorkspace& workspace) {
    beginLayout(files.output, layout);
    const ScaleInputs inputs = scaleInputsOf(header);
    LayoutTexts& texts = workspace.textsOf(layout);
    texts.prepare(layout, inputs);
    // The sample number is one 16-bit counter; it stops at MeasDataPoint as
    // read when the loop starts, so 32767 ends normally.
    const int16_t last = header.MeasDataPoint;
    if (last < 1) return;
    if (watcher)
        convertWatched(files, texts, inputs, last, *watcher);
    else
        convertUnwatched(files, texts, last, workspace);
}

void convertSamples(ConversionFiles& files, const MeasurementHeader& header, Layout layout,
                    SampleWatcher* watcher) {
    convertSamples(files, header, layout, watcher, threadWorkspace());
}

int closeConversionFiles(ConversionFiles& files) {
    int err = finishOutput(files.output);
    closeChannelFile(files.channel0);
    closeChannelFile(files.channel1);
    return err;
}

ChannelSizes convertDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                            const std::string& channel1Path, int outputFd,
                            const std::string& outputName, Layout layout,
                            ConversionWorkspace& workspace) {
    ConversionFiles files;
    try {
        openChannelFile(files.channel0, channel0Path);
        openChannelFile(files.channel1, channel1Path);
        workspace.output.ensureSize(kUnwatchedOutputBytes);
        files.output.buffer.swap(workspace.output);  // kept from the last data set
        attachOutput(files.output, outputFd, outputName);
        convertSamples(files, header, layout, nullptr, workspace);
        flushOutput(files.output);
        files.output.buffer.swap(workspace.output);
    } catch (...) {
        closeConversionFiles(files);
        throw;
    }
    const ChannelSizes sizes{files.channel0.size, files.channel1.size};
    if (int err = closeConversionFiles(files); err != 0) raiseWriteFailure(files.output, err);
    return sizes;
}

ChannelSizes convertDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                            const std::string& channel1Path, int outputFd,
                            const std::string& outputName, Layout layout) {
    return convertDataSet(header, channel0Path, channel1Path, outputFd, outputName, layout,
                          threadWorkspace());
}

}  // namespace keldran
