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
#include <string>
#include <vector>

#include "dataset/Conversion.h"
#include "dialogue/ConversionScreen.h"
#include "dialogue/RunState.h"

namespace {

using namespace keldran;
namespace fs = std::filesystem;

constexpr int16_t kSamples = 32767;

void writeBytes(const fs::path& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        abort();
    ::close(fd);
}

// A heating run: temperature counts rising, length counts swinging both ways.
struct BenchData {
    fs::path dir;
    MeasurementHeader header;

    BenchData() {
        char tmpl[] = "/tmp/keldran-bench-XXXXXX";
        if (!mkdtemp(tmpl)) abort();
        dir = tmpl;
        std::string c0, c1;
        for (int n = 0; n < kSamples; ++n) {
            auto t = static_cast<uint16_t>(3413 + n / 4);
            auto l = static_cast<uint16_t>(static_cast<int16_t>((n * 37) % 20001 - 10000));
            c0 += static_cast<char>(t & 0xFF);
            c0 += static_cast<char>(t >> 8);
            c1 += static_cast<char>(l & 0xFF);
            c1 += static_cast<char>(l >> 8);
        }
        writeBytes(dir / "RUN.0", c0);
        writeBytes(dir / "RUN.1", c1);
        header.SamplingTime = 5;
        header.Resolution = 0.002f;
        header.MeasDataPoint = kSamples;
    }
    ~BenchData() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string channel(int k) const { return (dir / ("RUN." + std::to_string(k))).string(); }
};

BenchData& data() {
    static BenchData d;
    return d;
}

int createOut(const fs::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) abort();
    return fd;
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
        openConversionFiles(run);
        if (layout == 1)
            writeCommaFile(run);
        else
            writeTabFile(run);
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
