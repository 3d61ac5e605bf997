// The dialogue's echo of a 32767-sample conversion on the screen model alone:
// each sample's echo text and its line through the console, as the
// conversion screen writes them, with a port that shows nothing. Separately,
// the model's part: the same prepared lines into the ScreenModel. The target
// is under 8 ms of CPU for the 32767 samples.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/Console.h"
#include "dataset/SampleLines.h"
#include "dataset/SampleScaling.h"

namespace {

using namespace keldran;

constexpr int16_t kSamples = 32767;

// A heating run: temperature counts rising, length counts swinging both ways.
SamplePoint sampleOf(int16_t n) {
    const auto count0 = static_cast<int16_t>(3413 + n / 4);
    const auto count1 = static_cast<int16_t>((n * 37) % 20001 - 10000);
    return scaleSample(n, count0, count1, ScaleInputs{5, 0.002f});
}

void BM_EchoThroughTheConsole(benchmark::State& state) {
    const auto layout = static_cast<Layout>(state.range(0));
    SilentPort port;
    Console console;
    console.port = &port;
    for (auto _ : state) {
        for (int16_t n = 1; n <= kSamples && n > 0; ++n) {
            keyCheckPoint(console);
            char text[kMaxSampleLineBytes];
            char* end = writeEchoText(text, sampleOf(n), layout);
            writeLine(console, std::string_view(text, static_cast<std::size_t>(end - text)));
            if (n == kSamples) break;
        }
    }
    benchmark::DoNotOptimize(console.screen.scrollCount());
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_EchoThroughTheConsole)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_EchoLinesIntoTheModel(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int16_t n = 1; n <= kSamples && n > 0; ++n) {
        char text[kMaxSampleLineBytes];
        char* end = writeEchoText(text, sampleOf(n), Layout::comma);
        lines.emplace_back(text, end);
        if (n == kSamples) break;
    }
    ScreenModel screen;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            screen.writeText(line);
            screen.lineEnd();
        }
    }
    benchmark::DoNotOptimize(screen.scrollCount());
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_EchoLinesIntoTheModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
