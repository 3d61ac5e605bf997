// Plots of a full data set (32767 samples): the PNG (goal under 150 ms, PNG
// encoding included) and the text plot (goal under 30 ms), next to the SVG and
// the PDF, of a smooth run and of one as instruments record it. The first
// picture pays for loading the fonts; the runs after it are what a plot
// costs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "plot/Picture.h"
#include "plot/TextPlot.h"

namespace {

using namespace keldran::plot;

// An expansion curve with a glass transition at 380 K and measurement noise,
// with its CTE range and Tg marks.
PlotDescription fullDataSet() {
    PlotDescription plot;
    plot.title = "エポキシ樹脂 試料 A";
    plot.xTitle = "T / K";
    plot.yTitle = "ΔL / µm";
    PlotSeries series;
    series.label = "試料 A";
    std::mt19937 random(32767);
    std::normal_distribution<double> noise(0.0, 0.02);
    for (int i = 0; i < 32767; ++i) {
        double temperature = 300.0 + 200.0 * i / 32766.0;
        double knee = 6.0 * std::log1p(std::exp((temperature - 380.0) / 6.0));
        series.x.push_back(temperature);
        series.y.push_back(0.05 * (temperature - 300.0) + 0.1 * knee + noise(random));
    }
    plot.series.push_back(std::move(series));
    plot.cteRanges.push_back(
        CteOverlay{320.0, 360.0, {0.05, -15.0, 320.0, 360.0}, "α = 12.3 ppm/K"});
    plot.glassTransitions.push_back(TgOverlay{
        {0.05, -15.0, 330.0, 420.0}, {0.15, -53.0, 360.0, 460.0}, 380.0, 4.0, "Tg = 380.0 K"});
    return plot;
}

// A run as instruments record it (bench/recorded_data.py): heating, a hold,
// cooling and heating again, the temperature in counts of 0.08 K that jitter
// by up to four, the length drifting with noise of tens of counts, so that
// nearly every sample lands in another pixel column than the one before.
PlotDescription recordedDataSet() {
    PlotDescription plot;
    plot.title = "PMMA rod 0003";
    plot.xTitle = "T / K";
    plot.yTitle = "ΔL / µm";
    PlotSeries series;
    series.label = "D0003";
    std::mt19937 random(30);
    std::uniform_int_distribution<int> jitter(-4, 4);
    std::normal_distribution<double> drift(0.0, 2.0);
    std::uniform_int_distribution<int> noise(-40, 40);
    const double start = 295.0, top = 658.0, drop = (top - start) * 2.0 / 3.0;
    const double perSample = (top - start) * (1.0 + 4.0 / 3.0) / (0.8 * 32767.0);
    double wander = 0.0;
    double kelvin = start;
    for (int i = 0; i < 32767; ++i) {
        if (i < 0.3 * 32767)
            kelvin = start + perSample * i;
        else if (i < 0.4 * 32767)
            kelvin = top;
        else if (i < 0.6 * 32767)
            kelvin = std::max(top - drop, top - perSample * (i - 0.4 * 32767));
        else
            kelvin = std::min(top, top - drop + perSample * (i - 0.6 * 32767));
        wander += drift(random);
        double counts =
            (kelvin - start) * 55000.0 / (top - start) - 27000.0 + wander + noise(random);
        series.x.push_back(0.08 * (std::round(kelvin / 0.08) + jitter(random)));
        series.y.push_back(0.002 * std::round(counts));
    }
    plot.series.push_back(std::move(series));
    return plot;
}

void BM_Picture(benchmark::State& state, PictureFormat format, PlotDescription (*data)()) {
    PlotDescription plot = data();
    renderPicture(plot, format);  // fonts loaded before the clock runs
    size_t bytes = 0;
    for (auto _ : state) {
        std::string file = renderPicture(plot, format);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_Picture, png, PictureFormat::Png, fullDataSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Picture, svg, PictureFormat::Svg, fullDataSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Picture, pdf, PictureFormat::Pdf, fullDataSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Picture, recorded_png, PictureFormat::Png, recordedDataSet)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Picture, recorded_svg, PictureFormat::Svg, recordedDataSet)
    ->Unit(benchmark::kMillisecond);

void BM_TextPlot(benchmark::State& state) {
    PlotDescription plot = fullDataSet();
    TextPlotOptions options{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                            true};
    for (auto _ : state) {
        std::string text = renderTextPlot(plot, options);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_TextPlot)->Args({80, 24})->Args({250, 70})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
