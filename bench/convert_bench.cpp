// The conversion of the largest data set (32767 samples) in both layouts,
// without echo and with the echo on the screen model, next to copying a file
// of the output's size with the same block size. The "peak_rss_kb" counter is
// the process's peak resident size after the runs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchDataSet.h"
#include "dataset/Conversion.h"
#include "dataset/ConversionWorkspace.h"
#include "dialogue/ConversionScreen.h"
#include "dialogue/RunState.h"

namespace {

using namespace keldran;
namespace fs = std::filesystem;
using namespace keldran::bench;

BenchData& data() {
    static BenchData d;
    return d;
}

void reportRss(benchmark::State& state) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}

void BM_ConvertWithoutEcho(benchmark::State& state) {
    const auto layout = static_cast<int16_t>(state.range(0));
    BenchData& d = data();
    const fs::path out = d.dir / "RUN.TMA";
    for (auto _ : state) {
        int fd = createOut(out);
        convertDataSet(d.header, d.channel(0), d.channel(1), fd, out.string(), Layout(layout));
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(out)));
    reportRss(state);
}
BENCHMARK(BM_ConvertWithoutEcho)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The conversion as a process that converts one data set makes it: every
// text and buffer made afresh, none kept from an earlier data set.
void BM_ConvertFirstDataSet(benchmark::State& state) {
    const auto layout = static_cast<int16_t>(state.range(0));
    BenchData& d = data();
    const fs::path out = d.dir / "RUN.TMA";
    for (auto _ : state) {
        auto workspace = std::make_unique<ConversionWorkspace>();
        int fd = createOut(out);
        convertDataSet(d.header, d.channel(0), d.channel(1), fd, out.string(), Layout(layout),
                       *workspace);
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(out)));
}
BENCHMARK(BM_ConvertFirstDataSet)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The interactive writers: the same lines plus one echo line per sample.
void BM_ConvertWithEcho(benchmark::State& state) {
    const auto layout = static_cast<int16_t>(state.range(0));
    BenchData& d = data();
    SilentPort port;
    std::string directory = d.dir.string() + "/";
    for (auto _ : state) {
        RunState run;
        run.console.port = &port;
        run.location = DataSetLocation{"", directory, "RUN"};
        run.header = d.header;
        run.layout = Layout(layout);
        openConversionFiles(run);
        writeOutputFile(run);
        closeAllFiles(run);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(fs::file_size(d.dir / "RUN.TMA")));
    reportRss(state);
}
BENCHMARK(BM_ConvertWithEcho)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Copying a file the size of a layout-1 output, 64 KiB at a time.
void BM_CopyFileOfTheSameSize(benchmark::State& state) {
    BenchData& d = data();
    const fs::path from = d.dir / "COPY.IN";
    const fs::path to = d.dir / "COPY.OUT";
    writeBytes(from, std::string(28 * (kSamples + 1), 'x'));
    std::vector<char> block(64 * 1024);
    for (auto _ : state) {
        int in = ::open(from.c_str(), O_RDONLY);
        int out = createOut(to);
        ssize_t n;
        while ((n = ::read(in, block.data(), block.size())) > 0)
            if (::write(out, block.data(), static_cast<size_t>(n)) != n) abort();
        ::close(in);
        ::close(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(from)));
    reportRss(state);
}
BENCHMARK(BM_CopyFileOfTheSameSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
