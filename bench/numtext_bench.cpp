// Number text next to the standard library's float printing, on the same
// values: temperatures, times and length changes as the converter makes them,
// and random bit patterns.

#include <benchmark/benchmark.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "dataset/SampleLines.h"
#include "dataset/SampleScaling.h"
#include "numtext/NumberText.h"
#include "numtext/TemplateField.h"

namespace {

std::atomic<long> allocationCount{0};

}  // namespace

// Counts allocations, so that the runs show that the write forms make none.
// Kept out of line so that the compiler does not pair new with free itself.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

constexpr int kValueCount = 1000000;

enum ValueKind : int { kProgramValues = 0, kRandomBits = 1, kTimeColumn = 2 };

// A million values of the converter's own kinds, a quarter each:
// temperatures count x 0.08 (0 to 2700 K), times q x (n - 1), length
// changes count x 0.1 and count x 0.002.
std::vector<float> makeProgramValues() {
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> temperatureCount(0, 33750);
    std::uniform_int_distribution<int> count(-32768, 32767);
    std::uniform_int_distribution<int> sample(1, 32767);
    const float samplingTimes[] = {1.0f, 5.0f, 10.0f, 50.0f, 600.0f, 32767.0f};
    std::vector<float> values;
    values.reserve(kValueCount);
    for (int i = 0; i < kValueCount; ++i) {
        switch (i % 4) {
            case 0:
                values.push_back(static_cast<float>(temperatureCount(random)) * 0.08f);
                break;
            case 1: {
                const float q = samplingTimes[(i / 4) % 6] / 10.0f;
                values.push_back(q * static_cast<float>(sample(random) - 1));
                break;
            }
            case 2:
                values.push_back(static_cast<float>(count(random)) * 0.1f);
                break;
            default:
                values.push_back(static_cast<float>(count(random)) * 0.002f);
                break;
        }
    }
    return values;
}

std::vector<float> makeRandomBits() {
    std::mt19937 random(4711);
    std::vector<float> values;
    values.reserve(kValueCount);
    for (int i = 0; i < kValueCount; ++i) {
        values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    }
    return values;
}

// A time column in order, as one data set writes it, for each sampling time.
std::vector<float> makeTimeColumns() {
    std::vector<float> values;
    for (const std::int16_t samplingTime : {1, 5, 10, 50, 600, 32767})
        for (std::int16_t n = 1; n <= 32766; ++n)
            values.push_back(keldran::sampleTime(n, samplingTime));
    return values;
}

const std::vector<float>& valuesOf(std::int64_t kind) {
    static const std::vector<float> program = makeProgramValues();
    static const std::vector<float> bits = makeRandomBits();
    static const std::vector<float> times = makeTimeColumns();
    return kind == kProgramValues ? program : kind == kRandomBits ? bits : times;
}

const char* labelOf(std::int64_t kind) {
    return kind == kProgramValues ? "program values" : kind == kRandomBits ? "random bits" : "time columns";
}

// Runs `write` over the whole set once per iteration; reports time per value
// and the allocations made while timing.
template <typename Write>
void runOverValues(benchmark::State& state, Write write) {
    const std::vector<float>& values = valuesOf(state.range(0));
    state.SetLabel(labelOf(state.range(0)));
    char buffer[keldran::kMaxNumberText];
    std::size_t totalLength = 0;
    const long allocationsBefore = allocationCount.load();
    for (auto _ : state) {
        for (float value : values) {
            char* end = write(buffer, value);
            totalLength += static_cast<std::size_t>(end - buffer);
            benchmark::DoNotOptimize(buffer);
        }
    }
    const long allocations = allocationCount.load() - allocationsBefore;
    benchmark::DoNotOptimize(totalLength);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
    state.counters["ns/value"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(values.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(allocations);
}

void plainTextOfSingles(benchmark::State& state) {
    runOverValues(state,
                  [](char* out, float value) { return keldran::writePlainText(out, value); });
}

// Times through the time's template, the rest through the temperature's.
void templateTextOfSingles(benchmark::State& state) {
    const keldran::NumTemplate& tmpl = state.range(0) == kTimeColumn
                                           ? keldran::kFileTimeTemplate
                                           : keldran::kFileTemperatureTemplate;
    runOverValues(state, [&tmpl](char* out, float value) {
        return keldran::writeTemplateText(out, value, tmpl);
    });
}

// The same template built into the code, as the file's columns write it.
void builtInTemplateTextOfSingles(benchmark::State& state) {
    if (state.range(0) == kTimeColumn)
        return runOverValues(state, [](char* out, float value) {
            return keldran::writeTemplateTextOf<keldran::kFileTimeTemplate>(out, value);
        });
    runOverValues(state, [](char* out, float value) {
        return keldran::writeTemplateTextOf<keldran::kFileTemperatureTemplate>(out, value);
    });
}

void toCharsShortest(benchmark::State& state) {
    runOverValues(state, [](char* out, float value) {
        return std::to_chars(out, out + keldran::kMaxNumberText, value).ptr;
    });
}

void snprintfSevenDigits(benchmark::State& state) {
    runOverValues(state, [](char* out, float value) {
        const int length = std::snprintf(out, keldran::kMaxNumberText, "%.7g", double(value));
        return out + length;
    });
}

BENCHMARK(plainTextOfSingles)->Arg(kProgramValues)->Arg(kRandomBits)->Unit(benchmark::kMillisecond);
BENCHMARK(templateTextOfSingles)
    ->Arg(kProgramValues)
    ->Arg(kRandomBits)
    ->Arg(kTimeColumn)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(builtInTemplateTextOfSingles)
    ->Arg(kProgramValues)
    ->Arg(kRandomBits)
    ->Arg(kTimeColumn)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(toCharsShortest)->Arg(kProgramValues)->Arg(kRandomBits)->Unit(benchmark::kMillisecond);
BENCHMARK(snprintfSevenDigits)
    ->Arg(kProgramValues)
    ->Arg(kRandomBits)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
