// The exports of the largest data set (32767 samples) next to the conversion
// of the same data set into layout 1: the CSV must stay within twice the
// conversion's time. The metadata object and the workbook are measured too.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "dataset/Conversion.h"
#include "export/CsvExport.h"
#include "export/ExportMetadata.h"
#include "dataset/SampleSet.h"
#include "export/XlsxExport.h"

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

// The conversion benchmark's heating run, with an initial length so that
// every row has its strain.
struct BenchData {
    fs::path dir;
    MeasurementHeader header;

    BenchData() {
        char tmpl[] = "/tmp/keldran-export-bench-XXXXXX";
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
        header.TMAmode = 2;
        header.SamplingTime = 5;
        header.Resolution = 0.002f;
        header.TMAinitialLength = 5000;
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

void BM_ConvertLayout1(benchmark::State& state) {
    BenchData& d = data();
    const fs::path out = d.dir / "RUN.TMA";
    for (auto _ : state) {
        int fd = createOut(out);
        convertDataSet(d.header, d.channel(0), d.channel(1), fd, out.string(), Layout::comma);
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(out)));
}
BENCHMARK(BM_ConvertLayout1)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
    BenchData& d = data();
    const fs::path out = d.dir / "RUN.csv";
    for (auto _ : state) {
        int fd = createOut(out);
        exportCsvDataSet(d.header, d.channel(0), d.channel(1), fd, out.string());
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(out)));
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

void BM_ExportMetadataLine(benchmark::State& state) {
    BenchData& d = data();
    const MetadataSources sources{"bench", "RUN.DM", d.channel(0), d.channel(1), "RUN.csv", {}};
    for (auto _ : state) benchmark::DoNotOptimize(metadataLine(exportMetadata(d.header, sources)));
}
BENCHMARK(BM_ExportMetadataLine)->Unit(benchmark::kMicrosecond);

void BM_ExportXlsx(benchmark::State& state) {
    BenchData& d = data();
    const fs::path out = d.dir / "RUN.xlsx";
    const MetadataSources sources{"bench", "RUN.DM", d.channel(0), d.channel(1), "RUN.xlsx", {}};
    for (auto _ : state) {
        const auto samples = readSamplePoints(d.header, d.channel(0), d.channel(1));
        const std::string error =
            writeXlsxWorkbook(out.string(), samples, d.header, exportMetadata(d.header, sources));
        if (!error.empty()) abort();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(out)));
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
