#include "dataset/Conversion.h"

#include <cstring>
#include <mutex>
#include <vector>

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
void convertUnwatched(ChannelPair& channels, OutputWriter& output, LayoutTexts& texts, int16_t last,
                      ConversionWorkspace& workspace) {
    const auto count = static_cast<std::size_t>(last);
    workspace.counts0.ensureSize(count);
    workspace.counts1.ensureSize(count);
    channels.readCounts(last, workspace.counts0.data(), workspace.counts1.data());
    texts.touchSlotsOf(workspace.counts0.data(), workspace.counts1.data(), last);
    writeCountLines(output, texts, workspace.counts0.data(), workspace.counts1.data(), last);
}

// With a watcher each sample is read, watched and written in turn, so that a
// check point stops the conversion with every line before it written. The
// line is written into a buffer of its own first and shown to the watcher,
// so that its echo comes before a failed write of the output.
void convertWatched(ChannelPair& channels, OutputWriter& output, LayoutTexts& texts,
                    const ScaleInputs& inputs, int16_t last, SampleWatcher& watcher) {
    for (int16_t n = 1;; ++n) {
        watcher.beforeSample();
        ReadSample sample{n, 0, 0, inputs};
        channels.countsAt(n, sample.count0, sample.count1);
        char line[kMaxSampleLineBytes];
        const auto size = static_cast<std::size_t>(
            texts.writeWatchedLine(line, n, sample.count0, sample.count1) - line);
        watcher.onSample(sample, std::string_view(line, size));
        char* at = reserveOutput(output, kMaxSampleLineBytes);
        std::memcpy(at, line, size);
        commitOutput(output, at + size);
        if (n == last) break;
    }
}

// The text before the first sample (layout 1's header line).
void beginLayout(OutputWriter& output, Layout layout) {
    const std::string_view header = writersOf(layout).headerLine;
    appendOutput(output, header.data(), header.size());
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

void convertSamples(ChannelPair& channels, OutputWriter& output, const MeasurementHeader& header,
                    Layout layout, SampleWatcher* watcher, ConversionWorkspace& workspace) {
    beginLayout(output, layout);
    const ScaleInputs inputs = scaleInputsOf(header);
    // The sample number is one 16-bit counter; it stops at MeasDataPoint as
    // read when the loop starts, so 32767 ends normally.
    const int16_t last = header.MeasDataPoint;
    if (last < 1) return;
    LayoutTexts& texts = workspace.textsOf(layout);
    texts.prepare(layout, inputs);
    if (watcher) return convertWatched(channels, output, texts, inputs, last, *watcher);
    convertUnwatched(channels, output, texts, last, workspace);
}

void convertSamples(ChannelPair& channels, OutputWriter& output, const MeasurementHeader& header,
                    Layout layout, SampleWatcher* watcher) {
    convertSamples(channels, output, header, layout, watcher, threadWorkspace());
}

ChannelSizes convertDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                            const std::string& channel1Path, int outputFd,
                            const std::string& outputName, Layout layout,
                            ConversionWorkspace& workspace) {
    ChannelPair channels(channel0Path, channel1Path);
    OutputWriter output;
    workspace.output.ensureSize(kUnwatchedOutputBytes);
    output.buffer.swap(workspace.output);  // kept from the last data set
    attachOutput(output, outputFd, outputName);
    try {
        convertSamples(channels, output, header, layout, nullptr, workspace);
        flushOutput(output);
    } catch (...) {
        (void)finishOutput(output);  // what was converted before the failure still goes out
        throw;
    }
    output.buffer.swap(workspace.output);
    if (const HostStatus written = finishOutput(output); !written.ok())
        raiseWriteFailure(output, written.error());
    return channels.sizes();
}

ChannelSizes convertDataSet(const MeasurementHeader& header, const std::string& channel0Path,
                            const std::string& channel1Path, int outputFd,
                            const std::string& outputName, Layout layout) {
    return convertDataSet(header, channel0Path, channel1Path, outputFd, outputName, layout,
                          threadWorkspace());
}

}  // namespace keldran
