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
#include <vector>

#include "BenchDataSet.h"
#include "dataset/Conversion.h"
#include "dataset/SampleSet.h"
#include "export/CsvExport.h"
#include "export/ExportMetadata.h"
#include "export/ShortestText.h"
#include "export/WorkbookContent.h"
#include "export/XlsxExport.h"

namespace {

using namespace keldran;
namespace fs = std::filesystem;
using namespace keldran::bench;

// The data set is built on first use, shared by the benchmarks that need files, and removed with
// its directory at normal exit. File benchmarks recreate their output in each iteration, so
// creating, truncating and closing it are part of the time. The byte rates count each format's own
// output size, so formats are to be compared by time, not by rate. The strain benchmarks work in
// memory alone, with the same resolution and initial length as the shared data set.
BenchData& data() {
    static BenchData d(5000);
    return d;
}

void BM_ConvertLayout1(benchmark::State& state) {
    BenchData& d = data();
    const fs::path out = d.dir / "RUN.TMA";
    for (auto _ : state) {
        int fd = createOut(out);
        convertDataSet(d.header, d.channel(0), d.channel(1), fd, out.string(), Layout::comma);
        ::close(fd);
    }
    // Each pass truncates the file, so its size after the loop is that of one conversion, and the
    // total is that size times the iterations.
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

// The strain's text of every length count of a run (high sensitivity, an
// initial length of 5 mm): the fast way against to_chars.
template <char* (*Write)(char*, double)>
void strainTexts(benchmark::State& state) {
    std::vector<double> strains;
    // The counter is an int because an int16_t could never pass 32767 to end the loop. All 65536
    // strains are made before the timing starts, so only the writing of text is measured.
    for (int count = -32768; count <= 32767; ++count)
        strains.push_back(strainOfLength(
            doubleOfShortestText(sampleLength(static_cast<int16_t>(count), 0.002f)), 5000));
    char text[kMaxDoubleText];
    for (auto _ : state)
        for (const double strain : strains) {
            benchmark::DoNotOptimize(Write(text, strain));
            // Makes the compiler treat the characters in text as read; keeping the returned
            // pointer alone would not clearly demand the stores behind it.
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strains.size()));
}
void BM_StrainText(benchmark::State& state) {
    // The cast fixes the signature that the template parameter takes, so both strain benchmarks
    // run the same loop and differ only in the writer.
    strainTexts<static_cast<char* (*)(char*, double)>(writeShortest)>(state);
}
BENCHMARK(BM_StrainText)->Unit(benchmark::kMillisecond);
void BM_StrainTextToChars(benchmark::State& state) {
    strainTexts<static_cast<char* (*)(char*, double)>(writeShortestExact)>(state);
}
BENCHMARK(BM_StrainTextToChars)->Unit(benchmark::kMillisecond);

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
        // Reading the channels stays inside the loop, so the time covers the whole path from the
        // channel files to the workbook, as the CSV and layout 1 runs also start from the channel
        // paths.
        const auto samples = readSamplePoints(d.header, d.channel(0), d.channel(1));
        int fd = createOut(out);
        writeXlsxWorkbook(fd, out.string(),
                          workbookContent(samples, d.header, exportMetadata(d.header, sources)));
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(out)));
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
