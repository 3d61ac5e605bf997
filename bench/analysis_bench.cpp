// The analysis of the largest data set (32767 samples): two CTEs and the
// automatic Tg, over a heating run of an ordinary span and over one of the
// widest span the counts allow, where the break grid is longest.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/AnalysisReport.h"
#include "analysis/DataSetAnalysis.h"
#include "dataset/SampleScaling.h"

namespace {

using namespace keldran;
using namespace keldran::analysis;

constexpr int kSamples = 32767;
constexpr double kStartK = 300;
constexpr double kLengthUm = 5000;

// A run as recorded: a hold of a tenth of the samples at the start, then
// heating with a transition two fifths of the way up, and the last fifth
// cooling back, read through MACRO counts with a little deterministic jitter
// so the counts are not a clean staircase. The analysis finds the segments
// and works on the heating one.
std::vector<SamplePoint> heatingRun(double spanK) {
    const double glassK = kStartK + 0.4 * spanK;
    const double alphaBelow = 60e-6 * 273 / spanK;  // about the same length change at any span
    const double alphaAbove = 3 * alphaBelow;
    const ScaleInputs inputs{10, 0.1f};
    std::vector<SamplePoint> samples;
    uint32_t state = 12345;
    for (int n = 0; n < kSamples; ++n) {
        state = state * 1664525u + 1013904223u;
        const double jitter = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.2;
        const int hold = kSamples / 10, top = kSamples * 4 / 5;
        const double rise = spanK / (top - hold);
        const double kelvin = n < hold  ? kStartK
                              : n < top ? kStartK + rise * (n - hold)
                                        : kStartK + spanK - 0.5 * rise * (n - top);
        const double length = kLengthUm * (alphaBelow * (std::min(kelvin, glassK) - kStartK) +
                                           alphaAbove * std::max(kelvin - glassK, 0.0));
        samples.push_back(scaleSample(
            static_cast<int16_t>(n + 1), static_cast<int16_t>(std::lround(kelvin / 0.08 + jitter)),
            static_cast<int16_t>(std::lround(length / 0.1 + jitter)), inputs));
    }
    return samples;
}

AnalysisRequest twoCtesAndAutoTg(double spanK) {
    AnalysisRequest request;
    request.cte = {{kStartK + 0.1 * spanK, kStartK + 0.3 * spanK},
                   {kStartK + 0.6 * spanK, kStartK + 0.9 * spanK}};
    request.tg.method = TgMethod::automatic;
    return request;
}

void BM_AnalyseDataSet(benchmark::State& state) {
    const double spanK = static_cast<double>(state.range(0));
    const std::vector<SamplePoint> samples = heatingRun(spanK);
    const AnalysisRequest request = twoCtesAndAutoTg(spanK);
    const DataSetInput input{"BENCH.DM", "bench rod", samples, kLengthUm};
    for (auto _ : state) {
        DataSetAnalysis analysis = analyseDataSet(input, request);
        if (!everythingComputed(analysis)) state.SkipWithError("the transition was not found");
        benchmark::DoNotOptimize(analysis);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
// 273 K is a 32767 s run at 0.5 K/min; 2300 K reaches near the top count.
BENCHMARK(BM_AnalyseDataSet)->Arg(273)->Arg(2300)->Unit(benchmark::kMillisecond);

void BM_AnalyseAndWriteBoth(benchmark::State& state) {
    const std::vector<SamplePoint> samples = heatingRun(273);
    const AnalysisRequest request = twoCtesAndAutoTg(273);
    const DataSetInput input{"BENCH.DM", "bench rod", samples, kLengthUm};
    for (auto _ : state) {
        DataSetAnalysis analysis = analyseDataSet(input, request);
        std::string out = analysisText(analysis) + analysisJsonLine(analysis);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_AnalyseAndWriteBoth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
